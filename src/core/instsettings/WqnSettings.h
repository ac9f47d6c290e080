#pragma once
// The settings of a WQN unit (HWU, YFE) as its three dialogs edit them: the
// user settings dialog ("Remote Device Settings"), the communications dialog
// opened from it, and the system settings dialog. What a control offers
// follows the unit's features and factory set options: the format and
// alarm-mode lists are pruned, and controls are shown or enabled by the test
// mode. "Set" (the clock), "Use Defaults" (the CANbus) and "Initialise All"
// (the unit's factory defaults).

#include "instruments/wqn.h"
#include "instsettings/FamilySettings.h"

namespace corvane {

class WqnSettings final : public FamilySettings<wqn> {
public:
    WqnSettings(wqn& unit, unsigned dialogs);

    std::vector<Item> items(const SettingInfo& s) const override;
    bool visible(const SettingInfo& s) const override;
    bool enabled(const SettingInfo& s) const override;
    bool offers(Action action, unsigned dialog) const override;
    void perform(Action action) override;

    // The headings above the eight limit columns for the chosen format.
    QStringList columnHeadings() const override;

private:
    QString displayText(const SettingInfo& s) const override;
    QStringList store(const std::vector<std::size_t>& changed) override;
    void forgetButtons() override { clockSet_ = false; }
    bool option(unsigned bit) const { return (work().factory_options >> bit) & 1u; }
    bool mode(unsigned bit) const { return (work().test_mode >> bit) & 1u; }
    bool hasLog() const;
    bool limitsByClassLetter() const;

    bool clockSet_ = false;
};

} // namespace corvane
