/*
 * Opens an Access file through MdbTools after checking its first bytes, and serves one table at a
 * time as UpgradeRows. Each rows() call builds an ExportedRows, which exports the table once into
 * a temporary file, maps that file, checks the CSV header against the schema and notes where each
 * row starts, sorted by its whole-number key. next() then jumps through the mapped bytes in key
 * order and value() converts one field of the current row when asked, so only the offsets and one
 * row's fields stay in memory.
 */
#include "accessdb/MdbUpgradeSource.h"

#include "accessdb/MdbExportCsv.h"
#include "accessdb/MdbSchema.h"
#include "accessdb/MdbValue.h"
#include "testdb/DatabaseError.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

namespace corvane {
namespace {

DatabaseError tableError(const QString& table, const QString& why) {
    return DatabaseError(printfFormat(builtinText(Str::MdbTableUnreadable), {table, why}));
}

DatabaseError exportError(const QString& table, const QString& why) {
    return DatabaseError(printfFormat(builtinText(Str::MdbExportDamaged), {table, why}));
}

// The rows of one exported table, read from the mapped export file in the
// order of an index of (key, offset) pairs.
class ExportedRows : public UpgradeRows {
public:
    ExportedRows(const MdbTools& tools, const QString& table, const QString& keyColumn,
                 QString codePage)
        : table_(table), codePage_(std::move(codePage)) {
        // The schema is read first so that columns_ is set before index() compares the CSV header
        // with it.
        columns_ = MdbSchema::columns(tools.schema(table), table);
        if (!file_.open())
            throw tableError(table, file_.errorString());
        tools.exportTable(table, file_);
        if (!file_.flush())
            throw tableError(table, file_.errorString());
        const qint64 size = file_.size();
        // A file of zero bytes is not mapped; the parser then gets a null pointer with size zero.
        const uchar* bytes = size > 0 ? file_.map(0, size) : nullptr;
        if (size > 0 && !bytes)
            throw tableError(table, file_.errorString());
        // The view points into the mapping of file_, which is declared before csv_ and so is
        // destroyed after it; the bytes stay valid as long as the parser.
        csv_.emplace(QByteArrayView(bytes, size), table);
        index(keyColumn);
    }

    QStringList columns() const override {
        QStringList names;
        for (const MdbColumn& c : columns_)
            names << c.name;
        return names;
    }

    // Each call moves to the next entry of order_ and re-reads that row's fields from its offset;
    // after the last entry it keeps returning false.
    bool next() override {
        if (next_ >= order_.size())
            return false;
        csv_->read(order_[next_++].offset, fields_);
        return true;
    }

    // Conversion happens on each access, so a bad value throws only when that column of that row
    // is asked for.
    QVariant value(int column) const override {
        return MdbValue::convert(fields_.at(column), columns_.at(column), table_, codePage_);
    }

private:
    struct Entry {
        qint64 key;
        qsizetype offset;
    };

    // Checks the header against the schema and notes where each row starts,
    // ordered by the key; rows with the same key keep their file order.
    void index(const QString& keyColumn) {
        // read fills fields_ with the row at the given offset and returns where the next row
        // starts; the first row is the header.
        qsizetype offset = csv_->read(0, fields_);
        QStringList header;
        for (const MdbField& f : fields_)
            header << QString::fromUtf8(f.bytes);
        // Names must match in number and order, so a column that is renamed, dropped or moved
        // stops the upgrade here.
        if (header != columns()) {
            throw exportError(table_, printfFormat(builtinText(Str::MdbHeaderDiffers),
                                                   {header.join(u','), columns().join(u',')}));
        }
        const qsizetype key = header.indexOf(keyColumn);
        if (key < 0)
            throw tableError(table_, printfFormat(builtinText(Str::MdbNoKeyColumn), {keyColumn}));
        // The key is converted as a whole number whatever the schema says, so a key like "12"
        // sorts as 12 and anything not integral throws.
        const MdbColumn whole{keyColumn, MdbColumn::Kind::Integer};
        while (offset < csv_->size()) {
            const qsizetype next = csv_->read(offset, fields_);
            if (fields_.size() != columns_.size()) {
                throw exportError(table_, printfFormat(builtinText(Str::MdbRowLength),
                                                       {qsizetype(fields_.size()), qsizetype(columns_.size())}));
            }
            const QVariant value = MdbValue::convert(fields_[key], whole, table_, codePage_);
            // An empty unquoted key converts to null; such a row cannot be placed and is refused
            // with an empty value in the message.
            if (value.isNull())
                throw DatabaseError(printfFormat(builtinText(Str::MdbValueUnreadable),
                                                 {table_, QString(), keyColumn,
                                                  builtinText(Str::MdbWholeNumber)}));
            order_.push_back({value.toLongLong(), offset});
            offset = next;
        }
        // The stable sort keeps equal keys in file order: keys 3, 1, 3 at offsets 100, 200, 300
        // become (1,200), (3,100), (3,300).
        std::stable_sort(order_.begin(), order_.end(),
                         [](const Entry& a, const Entry& b) { return a.key < b.key; });
        // Cleared so that no row is current until the first next().
        fields_.clear();
    }

    QString table_;
    QString codePage_;
    std::vector<MdbColumn> columns_;
    QTemporaryFile file_;
    std::optional<MdbExportCsv> csv_;
    std::vector<Entry> order_;
    std::size_t next_ = 0;
    std::vector<MdbField> fields_;
};

} // namespace

bool MdbUpgradeSource::isAccessFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(19);
    // The 19 bytes are four fixed leading bytes followed by one of two 15-character signatures; a
    // shorter file or any other head gives false, not an error.
    return head.size() == 19 && head.startsWith(QByteArrayView("\x00\x01\x00\x00", 4)) &&
           (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

MdbUpgradeSource::MdbUpgradeSource(const QString& path, const QString& codePage, int silenceMs)
    : tools_(path, codePage, silenceMs), codePage_(codePage) {
    if (!isAccessFile(path))
        throw DatabaseError(printfFormat(builtinText(Str::NotAnAccessFile), {path}));
    // The table list is read only after the head check passed.
    tables_ = tools_.tables();
}

std::unique_ptr<UpgradeRows> MdbUpgradeSource::rows(const QString& table,
                                                    const QString& keyColumn) const {
    return std::make_unique<ExportedRows>(tools_, table, keyColumn, codePage_);
}

} // namespace corvane
