// Feeds arbitrary bytes to the exchange text reader: decoding, lines, fields,
// timestamps and values. Besides not crashing, a timestamp that is accepted
// must read back from its stored form unchanged, and a line always splits
// into at least one field.

#include "exchange/ExchangeText.h"
#include "exchange/ExchangeTimestamp.h"
#include "exchange/ExchangeValue.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = ExchangeText::decode(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        QStringLiteral("windows-1252"));
    ExchangeText reader(text);
    while (!reader.atEnd()) {
        const QStringList fields = ExchangeText::splitFields(reader.nextLine());
        if (fields.isEmpty())
            std::abort();
        for (const QString& field : fields) {
            if (const auto time = ExchangeTimestamp::parse(field)) {
                const QString stored = ExchangeTimestamp::storedText(*time);
                const auto again = ExchangeTimestamp::fromStoredText(stored);
                if (!again || *again != *time)
                    std::abort();
                ExchangeTimestamp::shifted(*time, -1440);
            }
            ExchangeValue::parseDouble(field);
            ExchangeValue::parseLong(field);
            ExchangeValue::parseBoolean(field);
            ExchangeValue::importedText(field);
            if (ExchangeValue::isoCode(field).contains(u' '))
                std::abort();
            if (ExchangeValue::quotable(field).contains(u'"'))
                std::abort();
        }
    }
    return 0;
}
