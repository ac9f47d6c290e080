// Feeds arbitrary bytes as the family block of a calibration file; the first
// byte chooses the family (KVT2, FOJ or WQN). Whatever the bytes, a block
// that reads without a fault must write back to bytes that read without a
// fault into the same values, so that a file the program accepted is one
// it writes again unchanged; and a block it refused never counts as read.

#include "calibration/FojCalibrationDocument.h"
#include "calibration/Kvt2CalibrationDocument.h"
#include "calibration/WqnCalibrationDocument.h"

#include <cstdint>
#include <cstdlib>

using namespace corvane::cal;

namespace {

template <class Document>
QByteArray written(const Document& document) {
    ArchiveWriter out;
    document.writeBlock(out);
    return out.bytes();
}

template <class Document>
void check(QByteArrayView bytes) {
    Document read;
    ArchiveReader in(bytes);
    read.readBlock(in);
    if (in.fault() != ArchiveReader::Fault::None || !in.atEnd())
        return;
    const QByteArray once = written(read);
    Document again;
    ArchiveReader second(once);
    again.readBlock(second);
    if (second.fault() != ArchiveReader::Fault::None || !second.atEnd() || written(again) != once)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView block(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: check<Kvt2CalibrationDocument>(block); break;
    case 1: check<FojCalibrationDocument>(block); break;
    default: check<WqnCalibrationDocument>(block); break;
    }
    return 0;
}
