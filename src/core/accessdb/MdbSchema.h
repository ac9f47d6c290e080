#pragma once
// The columns of one Access table as mdb-schema describes them (its "access"
// form: one "[Name]  Type (size)," line per column), reduced to the kinds of
// value the test database knows.

#include <QByteArray>
#include <QString>

#include <vector>

namespace corvane {

struct MdbColumn {
    enum class Kind { Integer, Real, Boolean, DateTime, Text };
    QString name;
    Kind kind;
    friend bool operator==(const MdbColumn&, const MdbColumn&) = default;
};

class MdbSchema {
public:
    // The columns of `table` in the table's order. Throws DatabaseError when
    // the text does not describe that table.
    static std::vector<MdbColumn> columns(const QByteArray& schemaText, const QString& table);

    // The kind of an Access type name ("Long Integer", "Text", "DateTime",
    // ...); types without a counterpart (binary, OLE) are read as text.
    static MdbColumn::Kind kindOf(const QString& accessType);
};

} // namespace corvane
