// Feeds arbitrary bytes as a KVT3 and a WQN log record. Whatever the bytes,
// the record line must keep the layout of its header: one line, and as many
// fields as the header names, so that the import never skips or shifts it.

#include "instruments/LogRecord.h"
#include "instruments/kvt3.h"
#include "instruments/wqn.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <span>

using namespace corvane;

namespace {

struct OfflineWqn final : wqn {
    void sync(int) override {}
    void command(int) override {}
    bool isConnected() override { return false; }
    void forget() override {}
};

void check(const QString& header, const QString& line) {
    if (!line.endsWith(u'\n') || line.count(u'\n') != 1 || line.contains(u'\r'))
        std::abort();
    // Quoted fields hold no commas or quotes of their own, so commas count fields.
    if (line.count(u',') != header.count(u','))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span bytes(data, size);
    check(kvt3::header(), kvt3::logRecordLine(LogRecord::parse(LogRecordLayout::kvt3, bytes), 1));
    OfflineWqn unit;
    unit.model_code = wqn::hwuModel;
    for (const unsigned revision : {3000u, 3060u}) {
        unit.firmware_revision = revision;
        check(unit.header(), unit.logRecordLine(LogRecord::parse(LogRecordLayout::wqn, bytes)));
    }
    return 0;
}
