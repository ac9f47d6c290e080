/*
 * Drives a LegacyTransfer from the user-interface thread: start launches it, and each poll
 * collects the worker's lines and progress, runs the import when requested and reports the end.
 * The static functions list the serial ports and read or write the remembered port and erase
 * choice in CRegistry.
 */
#include "transfer/LegacyUpload.h"

#include "comms/ConnectionChoice.h"
#include "comms/PortDiscovery.h"
#include "exchange/ImportReporter.h"
#include "exchange/LegacyText.h"
#include "settings/AppSettings.h"
#include "settings/CRegistry.h"
#include "testdb/DatabaseError.h"
#include "text/Str.h"

namespace corvane {

namespace {

// The import's reports join the status lines where the import runs.
class StepReporter final : public ImportReporter {
public:
    // Holds a reference to the Step's list, so import reports land after the worker lines already
    // taken in that poll.
    explicit StepReporter(QStringList& lines) : lines_(lines) {}
    void report_line(const QString& text) override { lines_.push_back(text); }

private:
    QStringList& lines_;
};

} // namespace

std::vector<LegacyUpload::Port> LegacyUpload::ports() {
    std::vector<Port> out;
    for (const SerialPortRecord& p : PortDiscovery::enumerateSerialPorts(
             PortDiscovery::systemPorts(), ConnectionChoice::discoveryOptions()))
        out.push_back({portLabel(p), p.devicePath});
    return out;
}

QString LegacyUpload::savedPort() { return CRegistry().read_text(SettingName::ComPort); }

bool LegacyUpload::savePort(const QString& label) {
    return CRegistry().write_text(SettingName::ComPort, label);
}

bool LegacyUpload::savedErase() {
    // Only a stored 1 means erase; any other number keeps the log.
    return CRegistry().read_number(SettingName::DeleteLogAfterTransfer) == 1;
}

bool LegacyUpload::saveErase(bool erase) {
    return CRegistry().write_number(SettingName::DeleteLogAfterTransfer, erase ? 1 : 0);
}

QString LegacyUpload::eraseChoiceText(bool erase) {
    return builtinText(erase ? Str::DataDeletedAfterTransfer : Str::DataRetainedAfterTransfer);
}

LegacyUpload::LegacyUpload(RecordImporter& importer)
    : importer_(importer),
      codePage_(CRegistry().read_text(SettingName::LegacyCodePage)) {
    if (codePage_.isEmpty())
        codePage_ = LegacyText::defaultCodePage();
}

bool LegacyUpload::start(LegacyTransfer::Options options) {
    if (running_ || !transfer_.start(std::move(options)))
        return false;
    running_ = true;
    // Cleared so imported() reports nothing from an earlier transfer.
    imported_.reset();
    return true;
}

LegacyUpload::Step LegacyUpload::poll() {
    Step step;
    if (!running_)
        return step;
    while (auto line = transfer_.takeMessage())
        step.lines.push_back(std::move(*line));
    step.progressed = transfer_.takeProgress();
    if (transfer_.importRequested())
        import(step);
    if (transfer_.takeDone()) {
        // The worker's last line may have come after the first look.
        while (auto line = transfer_.takeMessage())
            step.lines.push_back(std::move(*line));
        running_ = false;
        step.ended = true;
    }
    return step;
}

void LegacyUpload::import(Step& step) {
    bool complete = false;
    StepReporter reporter(step.lines);
    try {
        // The received bytes are decoded with the saved code page before the import.
        imported_ = importer_.import_records(LegacyText::decode(transfer_.text(), codePage_),
                                             &reporter, 0);
        complete = imported_->complete();
    } catch (const DatabaseError& e) {
        step.importError = e.text();
    }
    // Called on every path, a database error included, so the worker's import wait ends; complete
    // stays false then and the instrument gets N.
    transfer_.importFinished(complete);
}

} // namespace corvane
