// Feeds arbitrary bytes to the exchange text reader: decoding, lines, fields,
// timestamps and values. Besides not crashing, what the export writes must
// read back as it was written:
// - a timestamp that is accepted reads back from its stored form unchanged;
// - any field written as an exported text (between quotes, with the blanks
//   the export adds) splits back into one field per value, and the import
//   gives back the field as the export could write it;
// - a number that is accepted reads back from its exported form (a whole
//   number exactly, a decimal to the six places the export writes);
// - a whole number read as a yes/no value is "yes" exactly when it is not 0.

#include "exchange/ExchangeText.h"
#include "exchange/ExchangeTimestamp.h"
#include "exchange/ExchangeValue.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace corvane;

namespace {

void check(bool holds) {
    if (!holds)
        std::abort();
}

void checkTextRoundTrip(const QString& field) {
    const QString line = ExchangeValue::exportText(QStringLiteral("TestRef"), field) + u',' +
                         ExchangeValue::exportText(QStringLiteral("ISO_Code"), field);
    ExchangeText reader(line);
    const QStringView read = reader.nextLine();
    check(reader.atEnd() && read == line);
    const QStringList fields = ExchangeText::splitFields(read);
    const QString written = ExchangeValue::quotable(field);
    check(fields.size() == 2);
    check(ExchangeValue::importedText(fields[0]) == written);
    check(fields[1] == written);
}

void checkNumbers(const QString& field) {
    if (const auto value = ExchangeValue::parseDouble(field)) {
        const auto back = ExchangeValue::parseDouble(ExchangeValue::exportDouble(*value));
        check(back.has_value());
        check(std::fabs(*back - *value) <= 5e-7 + std::fabs(*value) * 1e-15);
    }
    if (const auto value = ExchangeValue::parseLong(field)) {
        check(ExchangeValue::parseLong(ExchangeValue::exportLong(*value)) == value);
        check(ExchangeValue::parseBoolean(field) == (*value != 0));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = ExchangeText::decode(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        QStringLiteral("windows-1252"));
    ExchangeText reader(text);
    while (!reader.atEnd()) {
        const QStringList fields = ExchangeText::splitFields(reader.nextLine());
        check(!fields.isEmpty());
        for (const QString& field : fields) {
            if (const auto time = ExchangeTimestamp::parse(field)) {
                const QString stored = ExchangeTimestamp::storedText(*time);
                const auto again = ExchangeTimestamp::fromStoredText(stored);
                check(again && *again == *time);
                ExchangeTimestamp::shifted(*time, -1440);
            }
            checkNumbers(field);
            checkTextRoundTrip(field);
        }
    }
    return 0;
}
