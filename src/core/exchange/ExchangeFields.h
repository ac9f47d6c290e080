#pragma once
// The fields of one exchange line, split at the commas outside quotes, as
// views without copies for the usual fields: a field without quotes, or
// wholly within one pair of them, is a view of the line itself. Only a
// field with quotes inside ("a""b") is put together, in a buffer the
// splitter keeps for the next lines. The views stay valid until the next
// split() and while the line's text lives.

#include <QChar>
#include <QStringView>

#include <vector>

namespace corvane {

class ExchangeFields {
public:
    // Always at least one field. A double quote switches quoted mode on and
    // off and is dropped.
    void split(QStringView line);

    qsizetype size() const { return static_cast<qsizetype>(fields_.size()); }
    QStringView operator[](qsizetype i) const { return fields_[static_cast<std::size_t>(i)]; }

private:
    QStringView unquoted(QStringView raw, int quotes);

    std::vector<QStringView> fields_;
    std::vector<QChar> assembled_; // reserved to the line's length: never moves during a split
};

} // namespace corvane
