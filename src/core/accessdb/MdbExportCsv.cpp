/*
 * Splits mdb-export CSV into rows, one row per call to read. The data is a view that is not
 * copied, so the caller's buffer must outlive the reader. Any damage throws a DatabaseError that
 * names the table. Each call starts at the offset the previous call returned.
 */
#include "accessdb/MdbExportCsv.h"

#include "testdb/DatabaseError.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

namespace corvane {

MdbExportCsv::MdbExportCsv(QByteArrayView data, QString table)
    : data_(data), table_(std::move(table)) {}

void MdbExportCsv::damaged(const QString& why) const {
    throw DatabaseError(printfFormat(builtinText(Str::MdbExportDamaged), {table_, why}));
}

qsizetype MdbExportCsv::read(qsizetype offset, std::vector<MdbField>& fields) const {
    fields.clear();
    qsizetype pos = offset;
    const qsizetype end = data_.size();
    for (;;) {
        MdbField field;
        // Quoted field: a doubled quote adds one quote, and a single quote closes the field.
        // Example: "a""b" gives the bytes a"b.
        if (pos < end && data_[pos] == '"') {
            field.quoted = true;
            ++pos;
            for (;;) {
                if (pos >= end)
                    damaged(builtinText(Str::MdbQuoteNotClosed));
                const char c = data_[pos++];
                if (c != '"') {
                    field.bytes += c;
                } else if (pos < end && data_[pos] == '"') {
                    field.bytes += '"';
                    ++pos;
                } else {
                    break;
                }
            }
        } else {
            const qsizetype start = pos;
            // Unquoted field: it ends at a comma, a line feed or CR LF. A lone CR stays in the
            // value.
            while (pos < end && data_[pos] != ',' && data_[pos] != '\n' &&
                   !(data_[pos] == '\r' && pos + 1 < end && data_[pos + 1] == '\n'))
                ++pos;
            field.bytes = data_.sliced(start, pos - start).toByteArray();
        }
        fields.push_back(std::move(field));
        // A last row with no line break ends the data. An empty view at `offset` still yields one
        // empty unquoted field.
        if (pos >= end)
            return end;
        if (data_[pos] == ',') {
            ++pos;
            continue;
        }
        if (data_[pos] == '\r' && pos + 1 < end && data_[pos + 1] == '\n')
            return pos + 2;
        if (data_[pos] == '\n')
            return pos + 1;
        // Only a closing quote can be followed by something other than a comma or a line break; an
        // unquoted field never stops there.
        damaged(printfFormat(builtinText(Str::MdbTextAfterQuote), {pos}));
    }
}

} // namespace corvane
