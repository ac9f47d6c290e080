// Feeds arbitrary operator input to as4059_parse. Besides not crashing, every
// parsed class must be a valid class value, and the printed text of a parsed
// set must read back to the same text.

#include "codes/As4059Text.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace corvane::codes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const As4059ClassSet set = as4059_parse(text);
    for (const std::int8_t cls : set) {
        if (cls < Class000 || cls > ClassNotSet)
            std::abort();
    }
    const QString printed = as4059_codes_text(set);
    if (as4059_codes_text(as4059_parse(printed)) != printed)
        std::abort();
    return 0;
}
