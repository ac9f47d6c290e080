#pragma once
// The layouts of the instruments' settings dialogs, and which one serves a
// settings model.

#include "settings/SettingsLayout.h"

namespace corvane {
class SettingsModel;
}

namespace corvane::gui::SettingsLayouts {

SettingsLayout kvt3User();
SettingsLayout kvt3System();
SettingsLayout wqnUser();
SettingsLayout wqnComms();
SettingsLayout wqnSystem();
SettingsLayout kvt2User();
SettingsLayout kvt2System();

// The layout of `dialog` for the family of `model`.
SettingsLayout forModel(const SettingsModel& model, unsigned dialog);

} // namespace corvane::gui::SettingsLayouts
