/*
 * Runs a remote-control window's work for one RemoteFamily. tick identifies what answers; when the
 * family serves it, serve advances the download or reads the instrument, carries out at most one
 * action and shows a finished result once, then refresh copies the family's Live state into
 * display_. busy_ is held for the length of a tick and of editSystemSettings, so timer ticks that
 * arrive meanwhile return at once. Notices from opening repairs, downloads and failed imports
 * collect in messages_ until takeMessage hands them out.
 */
#include "remote/RemoteControl.h"

#include "comms/Crmb.h"
#include "instruments/Instrument.h"
#include "instruments/LogDownload.h"
#include "instsettings/SettingsModel.h"
#include "remote/RemoteFamily.h"
#include "settings/CalibrationAccess.h"
#include "text/Str.h"

#include <chrono>

namespace corvane {

namespace {
// The longest a tick waits for an instrument that stops answering half-way
// through identification.
constexpr std::chrono::seconds identifyBound{2};

// Holds the controller's busy flag for one piece of work with the instrument.
struct BusyWhile {
    // The flag is cleared on every way out, early returns and exceptions included.
    explicit BusyWhile(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyWhile() { busy_ = false; }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

private:
    bool& busy_;
};
} // namespace

RemoteControl::RemoteControl(std::unique_ptr<RemoteFamily> family, RecordImporter& importer,
                             ImportReporter* reporter)
    : family_(std::move(family)), handOver_(importer, reporter),
      download_(family_->makeDownload(importer, reporter)) {
    display_.status = builtinText(Str::NotConnected);
}

RemoteControl::~RemoteControl() = default;

void RemoteControl::request(RemoteAction action) {
    // Without queuing, a new request replaces the waiting one: Start then Stop before a tick
    // leaves only Stop.
    if (!family_->queuesActions())
        pending_.clear();
    pending_.push_back(action);
}

QString RemoteControl::instrumentTestReference() const { return family_->testReference(); }

RemoteFamily::Controls RemoteControl::controls() const { return family_->controls(); }
bool RemoteControl::offersSettings() const { return family_->hasSettings(); }

std::unique_ptr<SettingsModel> RemoteControl::userSettings() {
    return display_.connected ? family_->userSettings() : nullptr;
}

bool RemoteControl::offersSystemSettings() const { return family_->hasSystemSettings(); }

QStringList RemoteControl::editSystemSettings(const CalibrationAccess& access, const EditSettings& edit) {
    // Access is checked before connection, so a user without access is told that first.
    if (!access.granted())
        return {builtinText(Str::SystemSettingsNeedAccess)};
    if (!display_.connected || !family_->hasSystemSettings())
        return {builtinText(Str::SystemSettingsNotConnected)};
    const BusyWhile busy(busy_);
    Crmb& mb = family_->modbus();
    // Any write refused from here on shows up as a change in this count. During systemSettings()
    // that means the service access value was not taken.
    const int refusedBefore = mb.refusedWrites();
    std::unique_ptr<SettingsModel> model;
    try {
        model = family_->systemSettings();
    } catch (const LinkLost&) {
        return {builtinText(Str::SystemSettingsNotConnected)};
    } catch (const Crmb::e_disconn&) {
        return {builtinText(Str::SystemSettingsNotConnected)};
    }
    if (mb.refusedWrites() != refusedBefore)
        return {builtinText(Str::ServiceAccessNotTaken)};
    // A cancelled dialog writes nothing and returns no message.
    if (!edit(*model))
        return {};
    try {
        QStringList messages = model->write();
        // Flushing waits for the written settings to reach the instrument before refusals are
        // counted.
        mb.flush();
        if (mb.refusedWrites() != refusedBefore)
            messages << builtinText(Str::SystemSettingsRefused);
        return messages;
    } catch (const LinkLost&) {
    } catch (const Crmb::e_disconn&) {
    }
    // Reached only when the link was lost while writing.
    return {builtinText(Str::SettingsNotWritten)};
}

std::optional<QString> RemoteControl::takeMessage() {
    if (messages_.empty())
        return std::nullopt;
    QString message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

std::optional<LogDownload::Outcome> RemoteControl::downloadOutcome() const {
    return download_->outcome();
}

int RemoteControl::downloadRecordCount() const { return download_->recordCount(); }

void RemoteControl::tick() {
    // The erase question lets timer ticks through while it waits.
    if (busy_)
        return;
    const BusyWhile busy(busy_);

    std::optional<RemoteAction> action;
    // A queuing family takes its action before identification, so the action is lost when no
    // served instrument answers or the link drops.
    if (family_->queuesActions() && !pending_.empty()) {
        action = pending_.front();
        pending_.pop_front();
    }
    bool served = false;
    try {
        const auto bound = std::chrono::steady_clock::now() + identifyBound;
        const InstrumentIdentity identity = family_->modbus().identify(bound);
        served = family_->serves(identity.modelCode);
        if (served) {
            // A non-queuing family takes its action only once served; until then it waits in
            // pending_.
            if (!family_->queuesActions() && !pending_.empty()) {
                action = pending_.front();
                pending_.clear();
            }
            serve(identity, action);
        }
    } catch (const LinkLost&) {
    } catch (const Crmb::e_disconn&) {
    }
    // Download messages are collected even on ticks that did not serve.
    if (auto message = download_->takeMessage())
        messages_.push_back(std::move(*message));
    refresh(served);
}

void RemoteControl::serve(const InstrumentIdentity& identity, std::optional<RemoteAction> action) {
    // Repairs run on the first served tick, not at construction.
    if (!repaired_) {
        for (const QString& notice : family_->repairOnOpening())
            messages_.push_back(notice);
        repaired_ = true;
    }
    // While a download runs, its stage replaces the read, so live() shows the last values read
    // before it.
    if (download_->running())
        download_->tick();
    else
        family_->read(identity);
    if (action)
        carryOut(*action);
    showResult();
}

void RemoteControl::carryOut(RemoteAction action) {
    switch (action) {
    case RemoteAction::DownloadNew:
    case RemoteAction::DownloadAll:
        // A download asked for while one runs is ignored; DownloadNew passes true.
        if (!download_->running())
            download_->start(action == RemoteAction::DownloadNew);
        return;
    case RemoteAction::Apply:
        family_->setTestReference(reference_);
        // The reference is written at once; the instrument's copy updates on the next read.
        family_->instrument().sync(Instrument::Write);
        return;
    case RemoteAction::EraseLog:
        // Without someone to answer, the log stays.
        if (!confirm_ || !confirm_(builtinText(Str::ConfirmProceed)))
            return;
        break;
    case RemoteAction::Start:
    case RemoteAction::Stop:
    case RemoteAction::Flush:
        break;
    }
    // An action without a code for this family does nothing.
    if (const auto code = family_->commandCode(action))
        family_->instrument().command(*code);
}

void RemoteControl::showResult() {
    const RemoteFamily::Live live = family_->live();
    if (!live.resultComplete) {
        // Resetting lets a later complete result with the same time be shown and logged again.
        shownResult_.reset();
        if (!live.resultPresent) {
            // Code and climate stay while a result is present but not yet complete.
            display_.code.clear();
            display_.climate.clear();
        }
        return;
    }
    // The same time means the same result: example, two ticks both at 20240517130209 show and log
    // it once.
    if (shownResult_ == live.resultTime)
        return;
    shownResult_ = live.resultTime;
    // Without a code text, the previous code stays on display.
    if (auto code = family_->codeText())
        display_.code = std::move(*code);
    display_.climate = family_->climateText();
    if (live.logThisResult && logging_)
        logResult();
}

void RemoteControl::logResult() {
    // Only a failure adds a message; a successful import is seen through lastLogged().
    if (auto fault = handOver_.record_and_import(family_->resultText()))
        messages_.push_back(std::move(*fault));
}

void RemoteControl::refresh(bool served) {
    const RemoteFamily::Live live = family_->live();
    // Connected needs both a served instrument and a link the Crmb reports as up.
    display_.connected = served && family_->modbus().isConnected();
    // A status without text keeps the last text the instrument gave.
    if (live.status)
        instrumentStatus_ = *live.status;
    display_.status = display_.connected ? instrumentStatus_ : builtinText(Str::NotConnected);
    display_.progress = live.progress;
    display_.testNumber = live.testNumber;
    display_.downloadOffered = download_->offered();
    display_.downloading = download_->running();
    display_.downloadStatus = download_->status();
    display_.referenceEditable = display_.connected && live.referenceEditable;
    display_.testType = live.testType.value_or(QString());
    display_.alarm = live.alarm;
    // While disconnected, the button states keep their last connected values.
    if (!display_.connected)
        return;
    display_.startEnabled = live.enabling.start.value_or(display_.startEnabled);
    display_.stopEnabled = live.enabling.stop.value_or(display_.stopEnabled);
    display_.serviceEnabled = live.enabling.service.value_or(display_.serviceEnabled);
}

} // namespace corvane
