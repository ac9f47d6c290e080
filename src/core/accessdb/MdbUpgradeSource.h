#pragma once
// The database of an earlier layout as the Access file of a Windows
// installation ("db5.mdb", "kvt.mdb"), read through mdbtools. A table is
// exported once into a temporary file and its rows are handed out in the
// order of their key (mdb-export gives them in storage order), so that even
// a large table of tests is never held in memory.

#include "accessdb/MdbTools.h"
#include "testdb/UpgradeSource.h"

namespace corvane {

class MdbUpgradeSource : public UpgradeSource {
public:
    // True when the file starts as an Access (Jet or ACE) database does.
    static bool isAccessFile(const QString& path);

    // Reads the table list at once. Throws DatabaseError when the file is
    // not an Access file or mdbtools cannot read it. Texts of Access 97
    // files are read in `codePage`.
    MdbUpgradeSource(const QString& path, const QString& codePage,
                     int silenceMs = MdbTools::defaultSilenceMs);

    QStringList tables() const override { return tables_; }
    std::unique_ptr<UpgradeRows> rows(const QString& table, const QString& keyColumn) const override;

private:
    MdbTools tools_;
    QString codePage_;
    QStringList tables_;
};

} // namespace corvane
