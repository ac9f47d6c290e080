#pragma once
// The instrument object of an identified instrument together with the
// settings model of all its dialogs, for a caller without a window (the
// command line): it reads the instrument, offers its settings, and writes
// them with the same checks, fixes and write code as the dialogs.

#include "comms/InstrumentIdentity.h"
#include "instsettings/SettingsModel.h"

#include <functional>
#include <memory>

namespace corvane {

class Crmb;
class Instrument;

class SettingsSession {
public:
    // nullptr for a model code no settings dialog serves.
    static std::unique_ptr<SettingsSession> open(const InstrumentIdentity& identity, std::shared_ptr<Crmb> mb);

    struct Made {}; // made by open() only
    explicit SettingsSession(Made) {}
    ~SettingsSession();

    // Reads the instrument with its settings (the family's LinkLost when
    // the link is lost) and makes a model of every dialog's settings.
    SettingsModel& read();
    SettingsModel& model() { return *model_; }

private:
    std::unique_ptr<Instrument> instrument_;
    int readDirection_ = 0;
    std::function<std::unique_ptr<SettingsModel>(Instrument&)> makeModel_;
    std::unique_ptr<SettingsModel> model_;
};

} // namespace corvane
