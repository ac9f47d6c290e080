#pragma once
// What an instrument's settings dialog edits, without a window: the settings
// of the dialog with their values as the dialog shows them, the checks a
// value entered must pass (a refused value names the setting and its range
// and changes nothing), the items of each drop-down (pruned by what the unit
// offers; each item keeps the value it stores, so a pruned list never shifts
// what is stored), which controls are shown and enabled, the dialog's
// buttons, and the write to the instrument.
//
// The model works on a copy of the instrument's fields taken when it is
// made. Cancel puts that copy back as it was, so Cancel writes nothing,
// whatever buttons were pressed; write() sends the settings the user
// changed and no other, so a value the instrument changed meanwhile (its
// clock, its test number) is not overwritten with the one of the opening.
// The windows and `corvane settings` bind to this; each family supplies its
// table of settings and its rules.

#include "instsettings/SettingInfo.h"
#include "instsettings/SettingValue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

class SettingsModel {
public:
    struct Item {
        QString text;
        std::int64_t value;
    };
    enum class Action { InitialiseAll, UseDefaults, SetClock };
    using Snapshot = std::vector<SettingValue>;

    virtual ~SettingsModel() = default;

    // The settings of the dialogs this model serves, in table order.
    std::vector<const SettingInfo*> settings() const;
    const SettingInfo* find(const QString& name) const;

    // The value as the dialog shows it (an empty text for no value).
    QString text(const QString& name) const;
    // Checks and takes a value typed (or chosen) for a setting; the reason
    // when it was refused, in which case nothing changed.
    std::optional<QString> setText(const QString& name, const QString& text);
    bool flag(const QString& name) const { return text(name) == QLatin1String("1"); }

    // The items of a Choice, and the one the value selects.
    virtual std::vector<Item> items(const SettingInfo& s) const;
    int currentItem(const QString& name) const;

    virtual bool visible(const SettingInfo&) const { return true; }
    virtual bool enabled(const SettingInfo&) const { return true; }
    virtual QString toolTip(const SettingInfo&) const { return {}; }
    // The headings of a dialog's table of limits, by the chosen format.
    virtual QStringList columnHeadings() const { return {}; }

    virtual bool offers(Action, unsigned dialog) const = 0;
    virtual void perform(Action action) = 0;

    Snapshot snapshot() const;
    void restore(const Snapshot& snapshot);
    // Back to the fields as they were when the model was made; a button
    // pressed ("Set") is forgotten too.
    void cancel();
    // Sends the settings changed since the model was made to the instrument
    // (the family's LinkLost when the link is lost). What the user is to be
    // told: a value that could not be sent.
    QStringList write();

protected:
    explicit SettingsModel(unsigned dialogs) : dialogs_(dialogs) {}

    // Called by the family once its fields are in place, with the values
    // the unit held; the snapshot Cancel returns to.
    void opened(Snapshot unitValues) { opened_ = std::move(unitValues); }
    const Snapshot& openedValues() const { return opened_; }

    virtual std::size_t rowCount() const = 0;
    virtual const SettingInfo& info(std::size_t row) const = 0;
    virtual SettingValue value(std::size_t row) const = 0;
    virtual void setValue(std::size_t row, const SettingValue& value) = 0;
    // The text of a Display setting.
    virtual QString displayText(const SettingInfo&) const { return {}; }
    // Rules that follow a change (option flags that exclude each other).
    virtual void afterChange(const SettingInfo&) {}
    // Forgets what the family's buttons asked for beyond the fields.
    virtual void forgetButtons() {}
    // Puts the changed rows into the instrument and writes it.
    virtual QStringList store(const std::vector<std::size_t>& changed) = 0;

    std::optional<std::size_t> rowOf(const QString& name) const;
    bool serves(unsigned dialog) const { return (dialogs_ & dialog) != 0; }
    std::int64_t number(const QString& name) const;

private:
    std::optional<QString> check(const SettingInfo& s, const QString& text, SettingValue& out) const;

    unsigned dialogs_;
    Snapshot opened_;
};

} // namespace corvane
