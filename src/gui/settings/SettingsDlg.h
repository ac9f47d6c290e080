#pragma once
// An instrument's settings dialog: builds the controls of a layout and binds
// each to its setting in a SettingsModel, which holds the values, the checks
// and the rules. A value the model refuses is shown with the reason and the
// control goes back to what the model holds. Cancel puts the model back as
// it was when the dialog opened; a dialog opened from another one (the
// WQN's communications) puts back only what it changed.

#include "settings/SettingsLayout.h"

#include "instsettings/SettingsModel.h"

#include <QDialog>

#include <vector>

class QGroupBox;
class QLabel;
class QLayout;

namespace corvane::gui {

class SettingsDlg : public QDialog {
    Q_OBJECT
public:
    SettingsDlg(SettingsModel& model, SettingsLayout layout, bool nested, QWidget* parent = nullptr);

    // Runs the dialog `dialog` of `model` and, on OK, writes the settings to
    // the instrument; false when it was cancelled or could not be written.
    static bool edit(SettingsModel& model, unsigned dialog, QWidget* parent);

    void accept() override;
    void reject() override;

private:
    struct Bound {
        const SettingInfo* info;
        QWidget* control;
        QWidget* label; // nullptr for a check box, which carries its text
        QLayout* layout; // the form or grid the row is in
    };
    struct BoundGroup {
        QGroupBox* box;
        std::vector<std::size_t> fields;
        std::vector<QLabel*> headings;
    };

    void addGroup(const SettingsLayout::Group& group, QLayout* column);
    QWidget* makeControl(const SettingInfo& s, const SettingsLayout::Field& field);
    void take(const SettingInfo& s, const QString& text);
    // Takes the line edits' texts not taken yet; false when one was refused.
    bool takeEdits();
    void refresh();
    void showValue(const Bound& b);

    SettingsModel& model_;
    const SettingsLayout layout_;
    const bool nested_;
    const SettingsModel::Snapshot opened_;
    std::vector<Bound> bound_;
    std::vector<BoundGroup> groups_;
    QLabel* problem_;
    bool refreshing_ = false;
};

} // namespace corvane::gui
