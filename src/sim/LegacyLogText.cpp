/*
 * Builds, from a seed, the text log an older instrument uploads: a KVT2 exchange header followed
 * by one record line per test. Every record's counts come from a single random value, so the same
 * seed and record count always give the same bytes.
 */
#include "LegacyLogText.h"

#include "codes/Iso4406.h"
#include "exchange/ExchangeRecordLine.h"
#include "exchange/InstrumentHeaders.h"

#include <QDateTime>

#include <random>

namespace corvane::sim {

QByteArray legacyLogText(int records, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> cleanliness(500, 200000);
    QString text = InstrumentHeaders::write_kvt2_header();
    // A fixed start time keeps the output repeatable.
    const QDateTime first(QDate(2024, 5, 1), QTime(8, 0), Qt::LocalTime);
    for (int n = 1; n <= records; ++n) {
        // Tests fall 30 minutes apart, so record 1 is stamped 08:30.
        const QDateTime when = first.addSecs(qint64(n) * 1800);
        // Cumulative counts fall with particle size, as in a real fluid.
        const int c4 = cleanliness(random);
        // For example, c4 = 90000 gives c6 = 30000 and c14 = 3750.
        const int c6 = c4 / 3;
        const int c14 = c6 / 8;
        ExchangeRecordLine line;
        line.machine(2001)
            .testNumber(n)
            .type(1)
            .kvt2DateTime(when.date().year(), when.date().month(), when.date().day(),
                          when.time().hour(), when.time().minute(), when.time().second())
            .testRef(QStringLiteral("TANK %1").arg(1 + n % 4));
        line.isoCodes(codes::iso_code(std::uint32_t(c4)), codes::iso_code(std::uint32_t(c6)),
                      codes::iso_code(std::uint32_t(c14)))
            .integer(7)
            .fixed(QStringLiteral("10"));
        // Four sets of eight channels: the whole test and three stages.
        for (int set = 0; set < 4; ++set) {
            // With c4 = 90000 the channels read 90000, 30000, 3750, 1125, 750, 225, 100 and 45,
            // the same in each of the four sets.
            for (const int divisor : {1, 3, 24, 80, 120, 400, 900, 2000})
                line.integer(c4 / divisor);
        }
        line.real(std::nullopt).real(std::nullopt);
        text += line.text();
    }
    return text.toLatin1();
}

} // namespace corvane::sim
