/*
 * Adapts a kvt3mb to the RemoteFamily interface for one model code. It maps the actions that have
 * commands, fills the Live view from the result flag bits, and, on the first contact after
 * opening, writes the computer's UTC offset into the instrument. The result's time comes straight
 * from the instrument as result_time.
 */
#include "remote/Kvt3Remote.h"

#include "comms/InstrumentIdentity.h"
#include "instruments/LogDownload.h"
#include "instsettings/Kvt3Settings.h"
#include "remote/UtcOffset.h"
#include "text/Str.h"

namespace corvane {

Kvt3Remote::Kvt3Remote(std::shared_ptr<Crmb> mb) : k_(std::move(mb)) {}

QString Kvt3Remote::windowTitle() const { return builtinText(Str::Kvt3RemoteControlTitle); }

bool Kvt3Remote::serves(int modelCode) const { return modelCode == model::KVT3; }

std::optional<int> Kvt3Remote::commandCode(RemoteAction action) const {
    switch (action) {
    case RemoteAction::Start: return kvt3::StartTest;
    case RemoteAction::Stop: return kvt3::StopTest;
    case RemoteAction::EraseLog: return kvt3::EraseLog;
    // Flush, the downloads and Apply give no command, so carryOut sends nothing for them.
    default: return std::nullopt;
    }
}

QStringList Kvt3Remote::repairOnOpening() {
    // The instrument stamps its results in local time: it is given the
    // computer's offset from UTC as it is now (register 157).
    k_.sync(Instrument::Read);
    const auto offset = UtcOffset::forRegister();
    if (!offset)
        return {UtcOffset::notWritten()};
    k_.utc_offset_s = *offset;
    k_.sync(Instrument::Write);
    return {};
}

std::unique_ptr<LogDownload> Kvt3Remote::makeDownload(RecordImporter& importer,
                                                      ImportReporter* reporter) {
    return std::make_unique<LogDownload>(k_, importer, reporter);
}

RemoteFamily::Live Kvt3Remote::live() const {
    // Fields not named here, such as testType, alarm, enabling and referenceEditable, keep their
    // defaults, so the window's buttons stay as they were.
    return {.status = k_.statusText(),
            .progress = k_.progress,
            .testNumber = k_.test_number,
            .resultPresent = (k_.result_flags & kvt3::ResultPresent) != 0,
            .resultComplete = (k_.result_flags & kvt3::ResultComplete) != 0,
            .logThisResult = (k_.result_flags & kvt3::LogThisResult) != 0,
            .resultTime = k_.result_time};
}

QString Kvt3Remote::resultText() const { return kvt3::header() + k_.currentResultLine(); }

QString Kvt3Remote::testReference() const { return QString::fromLatin1(k_.test_reference); }

void Kvt3Remote::setTestReference(const QString& reference) {
    // Cut to 32 characters, the reference length, before the Latin-1 conversion.
    k_.test_reference = reference.left(referenceLength()).toLatin1().toStdString();
}

std::unique_ptr<SettingsModel> Kvt3Remote::userSettings() {
    return std::make_unique<Kvt3Settings>(k_, UserDialog);
}

} // namespace corvane
