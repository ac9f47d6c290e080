#include "remote/WqnRemote.h"

#include "comms/InstrumentIdentity.h"
#include "instruments/LogDownload.h"
#include "instruments/ServiceAccess.h"
#include "instsettings/WqnSettings.h"
#include "remote/UtcOffset.h"
#include "text/Str.h"

#include <QDateTime>

namespace corvane {

WqnRemote::WqnRemote(std::shared_ptr<Crmb> mb) : w_(std::move(mb)) {}

QString WqnRemote::windowTitle() const { return builtinText(Str::WqnRemoteControlTitle); }

bool WqnRemote::serves(int modelCode) const {
    // The YFE (54238) is served like the others: its class handles it the
    // same way, and a window that never read it would only show stale text.
    return modelCode == model::HWU || modelCode == model::YFE || modelCode == model::YFE2;
}

std::optional<int> WqnRemote::commandCode(RemoteAction action) const {
    switch (action) {
    case RemoteAction::Start: return wqn::StartTest;
    case RemoteAction::Stop: return wqn::StopTest;
    case RemoteAction::EraseLog: return wqn::EraseLog;
    default: return std::nullopt;
    }
}

QStringList WqnRemote::repairOnOpening() {
    w_.sync(Instrument::Read);
    QStringList notices;
    if (w_.supports(wqn::CalibrationDueRepair) && (w_.factory_options & wqn::CalibrationDueUnset) != 0)
        notices << repairCalibrationDue();
    if (w_.supports(wqn::TimeZoneOffset)) {
        if (const auto offset = UtcOffset::forRegister()) {
            w_.tz_offset_seconds = *offset;
            w_.sync(Instrument::Write);
        } else {
            notices << UtcOffset::notWritten();
        }
    }
    return notices;
}

// Firmware of that age never set the due date: the option bit is cleared
// under service access, and read back to see whether the unit took it.
QString WqnRemote::repairCalibrationDue() {
    takeServiceAccess();
    w_.factory_options &= ~wqn::CalibrationDueUnset;
    w_.sync(Instrument::Write);
    w_.flush();
    w_.sync(Instrument::Read);
    w_.rereadFactoryOptions();
    return builtinText((w_.factory_options & wqn::CalibrationDueUnset) == 0 ? Str::CalibrationDueFixed
                                                                           : Str::CalibrationDueNeedsFirmware);
}

void WqnRemote::takeServiceAccess() {
    w_.settings_access_code = ServiceAccess::configured();
    w_.sync(Instrument::Write);
    w_.flush();
}

std::unique_ptr<LogDownload> WqnRemote::makeDownload(RecordImporter& importer,
                                                     ImportReporter* reporter) {
    return std::make_unique<LogDownload>(w_, importer, reporter);
}

RemoteFamily::Live WqnRemote::live() const {
    return {.status = w_.statusText(),
            .progress = w_.progress,
            .testNumber = w_.test_number,
            .resultPresent = (w_.result_flags & wqn::ResultPresent) != 0,
            .resultComplete = (w_.result_flags & wqn::ResultComplete) != 0,
            .logThisResult = (w_.result_flags & wqn::LogThisResult) != 0
                             && w_.supports(wqn::LogFlaggedResults),
            .resultTime = w_.result_time,
            .referenceEditable = w_.supports(wqn::EditReference)};
}

QString WqnRemote::resultText() const {
    return w_.header() + w_.currentResultLine(QDateTime::currentSecsSinceEpoch());
}

QString WqnRemote::testReference() const { return QString::fromLatin1(w_.ref); }

void WqnRemote::setTestReference(const QString& reference) {
    w_.ref = reference.left(referenceLength()).toLatin1().toStdString();
}

std::unique_ptr<SettingsModel> WqnRemote::userSettings() {
    // The communications dialog is opened from the user settings dialog.
    return std::make_unique<WqnSettings>(w_, UserDialog | CommsDialog);
}

std::unique_ptr<SettingsModel> WqnRemote::systemSettings() {
    // The unit takes protected changes only while it holds the value; the
    // write is confirmed before the dialog opens, so that the changes that
    // follow never reach the unit ahead of it.
    if (w_.settings_access_code != ServiceAccess::configured())
        takeServiceAccess();
    return std::make_unique<WqnSettings>(w_, SystemDialog);
}

} // namespace corvane
