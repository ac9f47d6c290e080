#pragma once
// The settings of a KVT3 as its two dialogs edit them: the user settings
// dialog ("KVT3 Device Settings") and the system settings dialog of the
// calibration, with their rules (which controls the test type and the
// check boxes show, the option flags that exclude each other, the pump
// groups of the NOQ4 pump), "Set" (the clock) and "Initialise All".

#include "instruments/kvt3.h"
#include "instsettings/FamilySettings.h"

namespace corvane {

class Kvt3Settings final : public FamilySettings<kvt3> {
public:
    // `unit` as last read; `dialogs` the SettingDialog bits served.
    Kvt3Settings(kvt3& unit, unsigned dialogs);

    std::vector<Item> items(const SettingInfo& s) const override;
    bool visible(const SettingInfo& s) const override;
    bool enabled(const SettingInfo& s) const override;
    QString toolTip(const SettingInfo& s) const override;
    bool offers(Action action, unsigned dialog) const override;
    void perform(Action action) override;

private:
    void afterChange(const SettingInfo& s) override;
    QStringList store(const std::vector<std::size_t>& changed) override;
    void forgetButtons() override { clockSet_ = false; }
    void applyOptionRules();
    bool clockSet_ = false;
};

} // namespace corvane
