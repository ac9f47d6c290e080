#pragma once
// The settings record of a KVT2 or FOJ2 as its two dialogs edit it: the
// user settings dialog ("Remote Device Settings") and the system settings
// dialog of the calibration views. The record is written after the
// settings write code (Kvt2mb::sync), which the caller gave the instrument
// object from this machine's settings.

#include "instruments/kvt2.h"
#include "instsettings/FamilySettings.h"

namespace corvane {

class Kvt2Settings final : public FamilySettings<kvt2::Set> {
public:
    // `modelName` ("KVT2", "FOJ2") for the identification.
    Kvt2Settings(kvt2& unit, unsigned dialogs, QString modelName);

    std::vector<Item> items(const SettingInfo& s) const override;
    bool visible(const SettingInfo& s) const override;
    bool enabled(const SettingInfo& s) const override;
    bool offers(Action action, unsigned dialog) const override;
    void perform(Action action) override;

private:
    QString displayText(const SettingInfo& s) const override;
    QStringList store(const std::vector<std::size_t>& changed) override;
    void forgetButtons() override { clockSet_ = false; }

    const QString modelName_;
    const unsigned firmware_;
    bool clockSet_ = false;
};

} // namespace corvane
