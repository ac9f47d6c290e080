#pragma once
// The counts of the three verification tests a calibration keeps: the k-th
// verification run goes to row k - 1, so that the three runs fill the three
// rows and a fourth one has nowhere to go (it is not kept, rather than
// written past the rows). The text export names the rows from 1 (KVT2,
// KVT3) or from 0 (WQN).

#include "calibration/CalibrationExport.h"

#include <QString>

#include <array>
#include <cstddef>

namespace corvane::cal {

template <class Count, std::size_t Channels>
class VerificationCounts {
public:
    static constexpr int runs = 3;
    using Row = std::array<Count, Channels>;

    // Keeps the counts of verification run `run` (1 for the first);
    // returns whether the run has a row.
    bool record(int run, const Row& counts) {
        if (run < 1 || run > runs)
            return false;
        rows_[std::size_t(run - 1)] = counts;
        return true;
    }

    const Row& row(std::size_t index) const { return rows_.at(index); }

    // "verification_count_<r>_<c>,<count>" for every row and channel, the
    // first row numbered `firstRow`.
    QString exportLines(int firstRow) const {
        QString text;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            for (std::size_t c = 0; c < Channels; ++c)
                text += QStringLiteral("verification_count_%1_%2,%3\n")
                            .arg(int(r) + firstRow)
                            .arg(c)
                            .arg(rows_[r][c]);
        }
        return text;
    }

    bool operator==(const VerificationCounts&) const = default;

private:
    std::array<Row, runs> rows_{};
};

} // namespace corvane::cal
