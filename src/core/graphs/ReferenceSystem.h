#pragma once
// A reference system: the band of acceptable counts per 100 ml, a lower
// and an upper limit for each of the eight size channels (4 .. 70 µm(c)).
// A limit of -1 (or none) means no limit for that channel: a gap.

#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

namespace corvane {

class TestDatabase;
class TextTable;

struct ReferenceSystem {
    using Limits = std::array<std::optional<double>, 8>;

    qint64 id = 0;
    Limits lower;
    Limits upper;

    // The system with key `id` in the Reference table; none when it does
    // not exist. Throws DatabaseError when the table cannot be read.
    static std::optional<ReferenceSystem> read(const TestDatabase& db, qint64 id);
    // The system a test's ReferenceID ties it to: none for an empty ID and
    // for 1, the first system, which stands for "no reference".
    static std::optional<ReferenceSystem> ofTest(const TestDatabase& db, const QVariant& referenceId);

    // The names a list of systems offers: the texts at 1001, 1002, ... up
    // to the first one the table does not have. Entry n is system n + 1.
    static QStringList names(const TextTable& texts);
    // The name and explanation shown for system `id` (texts 1000 + id and
    // 1100 + id).
    static QString name(const TextTable& texts, qint64 id);
    static QString explanation(const TextTable& texts, qint64 id);
    // Ties test `testId` to the system of list entry `entry` (its ReferenceID
    // becomes entry + 1), or to none for a negative entry. Throws
    // DatabaseError when the test cannot be written.
    static void tie(const TestDatabase& db, qint64 testId, int entry);
};

} // namespace corvane
