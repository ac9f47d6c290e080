// Feeds arbitrary bytes to the language file reader. Besides not crashing,
// every field name that the table knows must lead back to an item.

#include "exchange/LegacyText.h"
#include "lang/TextTable.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = LegacyText::decode(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        QStringLiteral("windows-1252"));
    TextTable table;
    table.read(text.split(u'\n'));
    for (const QString& line : text.split(u'\n')) {
        const QString name = line.trimmed();
        const int id = table.text_id_of_field(name);
        if (id != -1 && table.text_field_name(id) == TextTable::missingText())
            std::abort();
        table.field_title(name);
        table.apply_decimal_point(name);
    }
    return 0;
}
