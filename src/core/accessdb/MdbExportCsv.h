#pragma once
// Reads the CSV that mdb-export writes: values separated by commas, rows
// ended by a line feed; text and date values in double quotes, a quote
// inside them doubled; line breaks and commas inside quotes belong to the
// value; an empty unquoted value is an empty (null) value. A row may also
// end with CR LF, so that a file that passed through a Windows editor reads
// the same.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace corvane {

struct MdbField {
    QByteArray bytes; // without the quotes, doubled quotes made single
    bool quoted = false;
};

class MdbExportCsv {
public:
    // `data` must outlive the reader; `table` names it in errors.
    MdbExportCsv(QByteArrayView data, QString table);

    qsizetype size() const { return data_.size(); }

    // Reads the row that starts at `offset` into `fields` and returns the
    // offset of the next row (size() after the last). Throws DatabaseError
    // when the row is damaged.
    qsizetype read(qsizetype offset, std::vector<MdbField>& fields) const;

private:
    [[noreturn]] void damaged(const QString& why) const;

    QByteArrayView data_;
    QString table_;
};

} // namespace corvane
