#pragma once
// The calibration log of a calibration window: rows of a label and up to
// one value per channel, appended at the end. Whole numbers are shown as
// the instrument gives them ("%ld"), measured and computed values with one
// decimal ("%.1f"). Whoever shows the log (the window's list, the command
// line) is told of each row as it is added.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace corvane::cal {

class CalibrationLog {
public:
    struct Row {
        QString label;
        QStringList values;
        bool operator==(const Row&) const = default;
    };
    using Listener = std::function<void(const Row&)>;

    void setListener(Listener listener) { listener_ = std::move(listener); }

    void add(const QString& label);
    void add(const QString& label, std::span<const std::int64_t> values);
    void add(const QString& label, std::span<const std::uint32_t> values);
    void add(const QString& label, std::span<const double> values);
    void clear() {
        rows_.clear();
        ++clears_;
    }

    const std::vector<Row>& rows() const { return rows_; }
    // Counts the clears, so that a list showing the log knows to start
    // again even when as many rows follow as it showed before.
    std::uint64_t clears() const { return clears_; }

private:
    void append(Row row);

    std::vector<Row> rows_;
    std::uint64_t clears_ = 0;
    Listener listener_;
};

} // namespace corvane::cal
