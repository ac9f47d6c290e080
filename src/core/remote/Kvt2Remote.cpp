/*
 * Adapts a Kvt2mb to the RemoteFamily interface for two model codes. It maps the window's actions
 * to command codes and reads the instrument with its settings on every read. From the registers it
 * builds the Live view: status, result flags, time key, test type, alarm and button enabling.
 * live() and resultText() show what the last read() brought.
 */
#include "remote/Kvt2Remote.h"

#include "comms/IdentificationCycle.h"
#include "instruments/LogDownload.h"
#include "instsettings/Kvt2Settings.h"
#include "text/Str.h"

namespace corvane {

Kvt2Remote::Kvt2Remote(std::shared_ptr<Crmb> mb)
    : mb_(mb), k_(std::move(mb), Kvt2mb::configuredWriteCode()) {}

QString Kvt2Remote::windowTitle() const { return builtinText(Str::Kvt2RemoteControlTitle); }

bool Kvt2Remote::serves(int modelCode) const {
    return modelCode == model::KVT2 || modelCode == model::FOJ2;
}

RemoteFamily::Controls Kvt2Remote::controls() const {
    return {.flush = true,
            .wholeLogOnly = true,
            .testType = true,
            .alarm = true,
            .applyReference = false,
            .nextTestNumber = true};
}

std::optional<int> Kvt2Remote::commandCode(RemoteAction action) const {
    switch (action) {
    case RemoteAction::Start: return kvt2::StartTest;
    case RemoteAction::Stop: return kvt2::StopTest;
    case RemoteAction::Flush: return kvt2::Flush;
    case RemoteAction::EraseLog: return kvt2::EraseLog;
    // The downloads and Apply have no command code here, so carryOut sends nothing for them.
    default: return std::nullopt;
    }
}

std::unique_ptr<LogDownload> Kvt2Remote::makeDownload(RecordImporter& importer, ImportReporter*) {
    return std::make_unique<LogDownload>(k_, importer);
}

void Kvt2Remote::read(const InstrumentIdentity& identity) {
    // The settings too: the test type, the result format and the reference
    // are settings.
    k_.sync(Instrument::ReadWithSettings);
    // Another counter on the same line: what was polled for the last one
    // is not asked of this one.
    if (serial_ != 0 && k_.serial != serial_)
        k_.forget();
    // serial_ starts at 0, so the first read never calls forget().
    serial_ = k_.serial;
    // Capabilities become 1 only when the first identity word is exactly 1, and 0 for any other
    // value.
    k_.set.capabilities = identity.identityWord1 == 1 ? 1 : 0;
    modelName_ = IdentificationCycle::familyName(identity.modelCode);
}

std::unique_ptr<SettingsModel> Kvt2Remote::userSettings() {
    return std::make_unique<Kvt2Settings>(k_, UserDialog, modelName_);
}

RemoteFamily::Enabling Kvt2Remote::enabling(unsigned state) {
    switch (state) {
    case 1: case 2: case 3: case 5: // a test or a calibration runs
        return {.start = false, .stop = true, .service = false};
    // Start is left out, so refresh keeps its previous state.
    case 6: // flushing: Start stays as it was
        return {.stop = true, .service = false};
    case 0: case 4: case 8: case 10: // ready, stalled, completed
        return {.start = true, .stop = false, .service = true};
    default:
        // An unknown state leaves Start, Stop and service as they were.
        return {};
    }
}

std::int64_t Kvt2Remote::resultTime() const {
    const auto& d = k_.result_date_time;
    // A year below 200 counts from 2000. Example: with six entries {24, 5, 17, 13, 2, 9}, the year
    // becomes 2024, and each later entry is appended as two decimal digits, giving 20240517130209.
    const std::int64_t year = d[0] < 200 ? d[0] + 2000 : d[0];
    std::int64_t key = year;
    for (std::size_t i = 1; i < d.size(); ++i)
        key = key * 100 + d[i];
    return key;
}

RemoteFamily::Live Kvt2Remote::live() const {
    // A continuous test (record type 3) keeps its last texts between results.
    return {.status = k_.statusText(),
            .progress = k_.progress,
            .testNumber = k_.set.test_number,
            .resultPresent = k_.result_present != 0 || k_.record_type == 3,
            .resultComplete = k_.result_present != 0,
            .logThisResult = true,
            .resultTime = resultTime(),
            .referenceEditable = false,
            .testType = k_.testTypeName(),
            .alarm = (k_.flags & 1) != 0,
            .enabling = enabling(k_.state)};
}

QString Kvt2Remote::resultText() const { return kvt2::header() + k_.recordLine(); }

QString Kvt2Remote::testReference() const { return QString::fromLatin1(k_.set.test_reference); }

void Kvt2Remote::setTestReference(const QString& reference) {
    // Cut to 15 characters before the Latin-1 conversion, so the stored text fits
    // referenceLength().
    k_.set.test_reference = reference.left(referenceLength()).toLatin1().toStdString();
}

} // namespace corvane
