#pragma once
// Turns one value of mdb-export's CSV into the value the test database
// stores for its column: whole numbers and yes/no values (0/1) as integers,
// numbers as doubles, dates as the text "YYYY-MM-DD HH:MM:SS", texts as
// text. Texts are UTF-8 as mdbtools converts them; bytes that are not UTF-8
// are read in the Windows code page.

#include "accessdb/MdbExportCsv.h"
#include "accessdb/MdbSchema.h"

#include <QVariant>

namespace corvane {

class MdbValue {
public:
    // A null QVariant for an empty unquoted value. Throws DatabaseError
    // naming `table` and the column when the text does not fit the column.
    static QVariant convert(const MdbField& field, const MdbColumn& column, const QString& table,
                            const QString& codePage);
};

} // namespace corvane
