#include "instruments/LogDownload.h"

#include "comms/Crmb.h"
#include "instruments/DataCsv.h"
#include "instruments/Kvt2mb.h"
#include "instruments/RegisterRow.h"
#include "instruments/kvt3mb.h"
#include "instruments/wqnmb.h"
#include "testdb/DatabaseError.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QDateTime>

#include <span>

namespace corvane {

namespace {
const QString incompatibleFormat = QStringLiteral("Warning: Incompatible log format");

std::int64_t now() { return QDateTime::currentSecsSinceEpoch(); }
} // namespace

// What differs between the families: how the log is prepared and read, and
// what is written back when the records are in.
class LogDownload::Family {
public:
    struct Step {
        bool ended = false;
        std::optional<QString> warning;
        // The records taken may not be the whole log: it ended early, or a
        // page came in a record layout this program does not know.
        bool partial = false;
    };

    virtual ~Family() = default;
    virtual bool offered() const { return true; }
    virtual void forget() = 0;
    virtual QString header() const = 0;
    virtual void prepare() = 0;
    // Reads the next part of the log, appending one line per record taken.
    virtual Step read(bool newOnly, QString& text, int& count) = 0;
    // Writes back what follows a download; `complete` when every record of
    // the log is in the database, which alone moves `last_download` on.
    // False when the instrument refused the new `last_download`.
    virtual bool finish(bool complete) = 0;
};

namespace {

// KVT3 and WQN: pages at two alternating page registers, each starting with
// the record size (high byte first) followed by little-endian records.
class PagedFamily : public LogDownload::Family {
public:
    enum class SizeCheck { Good, Warn, RetryWarn, RetrySilent, End };

    PagedFamily(Crmb& mb, std::uint16_t first, std::uint16_t second, std::uint16_t pageRegisters,
                const LogRecordLayout& layout)
        : mb_(mb), first_(first), second_(second), pageRegisters_(pageRegisters), layout_(layout),
          page_(first) {}

    void prepare() override {
        command(kvt3::PrepareLog);
        page_ = first_;
        newest_.reset();
        retries_ = 0;
    }

    Step read(bool newOnly, QString& text, int& count) override {
        static const Step cutShort{.ended = true, .warning = incompatibleFormat, .partial = true};
        const std::vector<std::uint8_t> bytes = guardedRead();
        if (bytes.size() < 2)
            return cutShort;
        const std::size_t size = std::size_t{bytes[0]} << 8 | bytes[1];
        Step step;
        const SizeCheck verdict = check(size);
        switch (verdict) {
        case SizeCheck::Good:
            break;
        case SizeCheck::Warn:
            step.warning = incompatibleFormat;
            step.partial = true;
            break;
        case SizeCheck::End:
            return cutShort;
        case SizeCheck::RetryWarn:
        case SizeCheck::RetrySilent:
            // The same page is asked for again at the same register. A unit
            // that keeps sending it ends the download rather than looping.
            if (++retries_ > maxRetries)
                return cutShort;
            if (verdict == SizeCheck::RetryWarn)
                step.warning = incompatibleFormat;
            return step;
        }
        retries_ = 0;
        page_ = page_ == first_ ? second_ : first_;
        const std::int64_t since = lastDownload();
        for (std::size_t offset = 2; offset + size <= bytes.size(); offset += size) {
            const LogRecord record = LogRecord::parse(
                layout_, std::span(bytes).subspan(offset, std::min(size, layout_.recordSize)));
            if (record.time == 0 || (newOnly && record.time < since)) {
                step.ended = true;
                return step;
            }
            if (!newest_)
                newest_ = record.time;
            text += line(record);
            ++count;
        }
        return step;
    }

protected:
    virtual SizeCheck check(std::size_t size) const = 0;
    virtual QString line(const LogRecord& record) const = 0;
    virtual std::int64_t lastDownload() const = 0;
    virtual void command(int code) = 0;
    virtual std::vector<std::uint8_t> guardedRead() = 0;

    std::vector<std::uint8_t> readPage() { return mb_.readBlock(page_, pageRegisters_); }

    Crmb& mb_;
    // Time of the newest record taken, which becomes `last_download`.
    std::optional<std::uint32_t> newest_;

private:
    static constexpr int maxRetries = 3;
    const std::uint16_t first_, second_, pageRegisters_;
    const LogRecordLayout& layout_;
    std::uint16_t page_;
    int retries_ = 0;
};

class Kvt3Family final : public PagedFamily {
public:
    static constexpr std::size_t recordSize = 316;
    // The smallest record that still holds every field this program reads,
    // and the largest that fits a page after its size word.
    static constexpr std::size_t smallestRecord = 276;
    static constexpr std::size_t largestRecord = 4094;

    explicit Kvt3Family(kvt3mb& k)
        : PagedFamily(k.modbus(), 65431, 65432, 2048, LogRecordLayout::kvt3), k_(k) {}

    void forget() override { k_.forget(); }
    QString header() const override { return kvt3::header(); }
    bool finish(bool complete) override {
        return registers::guarded<kvt3::e_disconn>([&] {
            k_.sync(Instrument::Read);
            k_.clock = now();
            if (complete && newest_)
                k_.last_download = *newest_;
            const std::int64_t wanted = k_.last_download;
            k_.sync(Instrument::Write);
            mb_.flush();
            // A write the instrument refused is dropped, and the mirror shows
            // the instrument's own value again.
            k_.sync(Instrument::Read);
            return k_.last_download == wanted;
        });
    }

protected:
    SizeCheck check(std::size_t size) const override {
        if (size < smallestRecord || size > largestRecord)
            return SizeCheck::End;
        return size == recordSize ? SizeCheck::Good : SizeCheck::Warn;
    }
    QString line(const LogRecord& record) const override {
        return kvt3::logRecordLine(record, k_.serial_number);
    }
    std::int64_t lastDownload() const override { return k_.last_download; }
    void command(int code) override { k_.command(code); }
    std::vector<std::uint8_t> guardedRead() override {
        return registers::guarded<kvt3::e_disconn>([&] { return readPage(); });
    }

private:
    kvt3mb& k_;
};

class WqnFamily final : public PagedFamily {
public:
    static constexpr std::size_t recordSize = 84;
    // SET_OPT_LOG of the factory set options.
    static constexpr unsigned logOption = 1u << 0;

    explicit WqnFamily(wqnmb& w) : PagedFamily(w.modbus(), 125, 250, 512, LogRecordLayout::wqn), w_(w) {}

    // A unit keeps a log when its model offers one and the factory fitted it.
    bool offered() const override {
        return w_.supports(wqn::Log) && (w_.factory_options & logOption) != 0;
    }
    void forget() override { w_.forget(); }
    QString header() const override { return w_.header(); }
    // `last_download` becomes the newest record taken, as for the KVT3, so
    // that tests logged while the download ran are not skipped next time.
    // Nothing else is written, so an incomplete download writes nothing.
    bool finish(bool complete) override {
        if (!complete)
            return true;
        return registers::guarded<wqn::e_disconn>([&] {
            w_.sync(Instrument::Read);
            if (newest_)
                w_.last_download = *newest_;
            const std::int64_t wanted = w_.last_download;
            w_.sync(Instrument::Write);
            w_.flush();
            w_.sync(Instrument::Read); // a refused write shows the unit's value again
            return w_.last_download == wanted;
        });
    }

protected:
    SizeCheck check(std::size_t size) const override {
        if (size == recordSize)
            return SizeCheck::Good;
        return size >= 32 && size <= 127 ? SizeCheck::RetryWarn : SizeCheck::RetrySilent;
    }
    QString line(const LogRecord& record) const override { return w_.logRecordLine(record); }
    std::int64_t lastDownload() const override { return w_.last_download; }
    void command(int code) override { w_.command(code); }
    std::vector<std::uint8_t> guardedRead() override {
        return registers::guarded<wqn::e_disconn>([&] { return readPage(); });
    }

private:
    wqnmb& w_;
};

// KVT2/FOJ2: command 5 retrieves the oldest test into the result registers,
// command 6 the next; register 8 reads 0 when the log is exhausted. The unit
// needs 50 ms to put a test into the result registers; a command is a single
// write, after which the master pauses that long (Crmb::Timing) before the
// read pass that confirms it and brings the registers in, so no further wait
// is needed before they are read.
class Kvt2Family final : public LogDownload::Family {
public:
    explicit Kvt2Family(Kvt2mb& k) : k_(k) {}

    void forget() override { k_.forget(); }
    QString header() const override { return kvt2::header(); }
    void prepare() override {
        lastLine_.clear();
        k_.command(kvt2::RetrieveFirst);
    }
    Step read(bool, QString& text, int& count) override {
        // Status and settings: the test reference is a setting.
        k_.sync(Instrument::ReadWithSettings);
        if (k_.retrieved_test_present == 0)
            return {true, {}};
        // After a lost link the retrieve command may not have reached the
        // unit: the same test is then still shown and is not taken twice.
        const QString line = k_.recordLine();
        if (line != lastLine_) {
            text += line;
            ++count;
            lastLine_ = line;
        }
        k_.command(kvt2::RetrieveNext);
        return {};
    }
    bool finish(bool) override { return true; }

private:
    Kvt2mb& k_;
    QString lastLine_;
};

} // namespace

LogDownload::LogDownload(kvt3mb& instrument, RecordImporter& importer, ImportReporter* reporter)
    : family_(std::make_unique<Kvt3Family>(instrument)), importer_(importer), reporter_(reporter) {}

LogDownload::LogDownload(wqnmb& instrument, RecordImporter& importer, ImportReporter* reporter)
    : family_(std::make_unique<WqnFamily>(instrument)), importer_(importer), reporter_(reporter) {}

LogDownload::LogDownload(Kvt2mb& instrument, RecordImporter& importer)
    : family_(std::make_unique<Kvt2Family>(instrument)), importer_(importer), reporter_(nullptr) {}

LogDownload::~LogDownload() = default;

bool LogDownload::offered() const { return family_->offered(); }

bool LogDownload::start(bool newOnly) {
    if (stage_ != Stage::Idle || !family_->offered())
        return false;
    family_->forget();
    status_ = QStringLiteral("Downloading...");
    newOnly_ = newOnly;
    imported_.reset();
    message_.reset();
    warning_.reset();
    partial_ = false;
    refused_ = false;
    outcome_.reset();
    stage_ = Stage::Start;
    return true;
}

void LogDownload::tick() {
    try {
        step();
    } catch (const WriteRefused&) {
        refused();
    }
}

void LogDownload::refused() {
    refused_ = true;
    if (stage_ == Stage::Reading) {
        // What was read is stored; the log is not whole.
        partial_ = true;
        stage_ = Stage::Adding;
        return;
    }
    // Refused before anything was read: there is nothing to store or write back.
    conclude(Outcome::Refused, builtinText(Str::DownloadCommandRefused));
    stage_ = Stage::Idle;
    status_.clear();
}

void LogDownload::step() {
    switch (stage_) {
    case Stage::Idle:
        return;
    case Stage::Start:
        family_->prepare();
        count_ = 0;
        text_ = family_->header();
        stage_ = Stage::Reading;
        return;
    case Stage::Reading:
        read();
        return;
    case Stage::Adding:
        add();
        return;
    case Stage::Finishing:
        finishing();
        return;
    }
}

void LogDownload::read() {
    const Family::Step step = family_->read(newOnly_, text_, count_);
    if (step.warning)
        warning_ = step.warning;
    partial_ = partial_ || step.partial;
    // The progress goes after the warning rather than over it, so that a
    // warning met on one page is still seen when the download ends.
    const QString progress =
        step.ended ? printfFormat(QStringLiteral("Adding %d Records to Database"), {count_})
                   : printfFormat(QStringLiteral("Downloaded %d"), {count_});
    status_ = warning_ ? *warning_ + QStringLiteral(" - ") + progress : progress;
    if (step.ended)
        stage_ = Stage::Adding;
}

void LogDownload::add() {
    stage_ = Stage::Finishing;
    // The file carries the text's terminating zero byte, as the exchange
    // files written by the instruments' software always have.
    switch (DataCsv::write(text_.toUtf8() + '\0')) {
    case DataCsv::Outcome::Written:
        break;
    case DataCsv::Outcome::NotCreated:
        conclude(Outcome::NoDataFile, builtinText(Str::CouldNotCreateDataFile));
        return;
    case DataCsv::Outcome::Incomplete:
        conclude(Outcome::NoDataFile, builtinText(Str::ErrorWritingDataFile));
        return;
    }
    try {
        imported_ = importer_.import_records(text_, reporter_, 0);
    } catch (const DatabaseError& e) {
        conclude(Outcome::ImportIncomplete,
                 printfFormat(builtinText(Str::TestsCouldNotBeStored), {e.text()}));
        return;
    }
    const QString downloaded = printfFormat(builtinText(Str::TestRecordsDownloaded), {count_});
    const int stored = imported_->added + imported_->duplicates;
    if (refused_)
        conclude(Outcome::Refused,
                 downloaded + u'\n' + builtinText(Str::DownloadCommandRefused));
    else if (partial_)
        conclude(Outcome::LogNotWhole, downloaded + u'\n' + builtinText(Str::LogNotReadWhole));
    else if (stored < count_)
        conclude(Outcome::ImportIncomplete,
                 downloaded + u'\n'
                     + printfFormat(builtinText(Str::TestsNotStored), {count_ - stored}));
    else
        conclude(Outcome::Complete, downloaded);
}

void LogDownload::conclude(Outcome outcome, const QString& message) {
    outcome_ = outcome;
    message_ = outcome == Outcome::Complete
                   ? message
                   : message + u'\n' + builtinText(Str::LastDownloadKept);
}

void LogDownload::finishing() {
    const bool complete = outcome_ == Outcome::Complete;
    if (!family_->finish(complete) && complete) {
        outcome_ = Outcome::Refused;
        message_ = builtinText(Str::LastDownloadRefused);
    }
    stage_ = Stage::Idle;
    status_.clear();
}

std::optional<QString> LogDownload::takeMessage() { return std::exchange(message_, std::nullopt); }

} // namespace corvane
