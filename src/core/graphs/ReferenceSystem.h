#pragma once
// A reference system: the band of acceptable counts per 100 ml, a lower
// and an upper limit for each of the eight size channels (4 .. 70 µm(c)).
// A limit of -1 (or none) means no limit for that channel: a gap.

#include <QVariant>

#include <array>
#include <optional>

namespace corvane {

class TestDatabase;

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
};

} // namespace corvane
