/*
 * Turns each kind of value into the text of a row and appends it. Integers are shown in full and
 * doubles with one decimal through printfFormat; then the listener, if one is set, is told of the
 * stored row.
 */
#include "calibration/CalibrationLog.h"

#include "text/PrintfFormat.h"

namespace corvane::cal {

void CalibrationLog::add(const QString& label) { append({label, {}}); }

void CalibrationLog::add(const QString& label, std::span<const std::int64_t> values) {
    Row row{label, {}};
    for (const std::int64_t v : values)
        row.values.push_back(QString::number(v));
    append(std::move(row));
}

void CalibrationLog::add(const QString& label, std::span<const std::uint32_t> values) {
    Row row{label, {}};
    for (const std::uint32_t v : values)
        row.values.push_back(QString::number(v));
    append(std::move(row));
}

void CalibrationLog::add(const QString& label, std::span<const double> values) {
    Row row{label, {}};
    for (const double v : values)
        row.values.push_back(printfFormat(QStringLiteral("%.1f"), {v}));
    append(std::move(row));
}

// The listener is handed the row only after it is stored, so it sees exactly what rows() now ends
// with.
void CalibrationLog::append(Row row) {
    rows_.push_back(std::move(row));
    if (listener_)
        listener_(rows_.back());
}

} // namespace corvane::cal
