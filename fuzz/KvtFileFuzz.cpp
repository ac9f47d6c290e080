// Feeds arbitrary bytes to the view settings file reader. A damaged file must
// be refused with KvtFileError, never crash or allocate what the file does
// not hold; an accepted file must survive a write and a second read.

#include "viewdoc/KvtFile.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const KvtFile::Content content = KvtFile::read(bytes, QStringLiteral("windows-1252"));
        if (!(KvtFile::read(KvtFile::write(content)) == content))
            std::abort();
    } catch (const KvtFileError&) {
    }
    return 0;
}
