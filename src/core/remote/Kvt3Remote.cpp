#include "remote/Kvt3Remote.h"

#include "comms/InstrumentIdentity.h"
#include "instruments/LogDownload.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QDateTime>

#include <limits>

namespace corvane {

Kvt3Remote::Kvt3Remote(std::shared_ptr<Crmb> mb) : k_(std::move(mb)) {}

bool Kvt3Remote::serves(int modelCode) const { return modelCode == model::KVT3; }

std::optional<int> Kvt3Remote::commandCode(RemoteAction action) const {
    switch (action) {
    case RemoteAction::Start: return kvt3::StartTest;
    case RemoteAction::Stop: return kvt3::StopTest;
    case RemoteAction::EraseLog: return kvt3::EraseLog;
    default: return std::nullopt;
    }
}

QStringList Kvt3Remote::repairOnOpening() {
    // The instrument stamps its results in local time: it is given the
    // computer's offset from UTC as it is now. Register 157 holds a signed
    // 16-bit number of seconds, which not every zone's offset fits; such an
    // offset is not written (it would arrive as another one) and the user
    // is told.
    k_.sync(Instrument::Read);
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    if (offset < std::numeric_limits<std::int16_t>::min() + 1
        || offset > std::numeric_limits<std::int16_t>::max())
        return {printfFormat(builtinText(Str::UtcOffsetNotWritten), {offset})};
    k_.utc_offset_s = offset;
    k_.sync(Instrument::Write);
    return {};
}

std::unique_ptr<LogDownload> Kvt3Remote::makeDownload(RecordImporter& importer,
                                                      ImportReporter* reporter) {
    return std::make_unique<LogDownload>(k_, importer, reporter);
}

RemoteFamily::Live Kvt3Remote::live() const {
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
    k_.test_reference = reference.left(referenceLength).toLatin1().toStdString();
}

} // namespace corvane
