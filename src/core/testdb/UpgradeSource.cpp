#include "testdb/UpgradeSource.h"

#include "accessdb/MdbUpgradeSource.h"
#include "exchange/LegacyText.h"
#include "testdb/DatabaseError.h"
#include "testdb/SqliteUpgradeSource.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QFileInfo>

namespace corvane {

std::unique_ptr<UpgradeSource> openUpgradeSource(const QString& path) {
    if (MdbUpgradeSource::isAccessFile(path))
        return std::make_unique<MdbUpgradeSource>(path, LegacyText::configuredCodePage());
    try {
        return std::make_unique<SqliteUpgradeSource>(path);
    } catch (const DatabaseError&) {
        // A file named as an Access database is reported as not being one,
        // rather than with the engine's words about some other format.
        const QFileInfo info(path);
        const QString suffix = info.suffix().toLower();
        if (info.isFile() && (suffix == u"mdb" || suffix == u"accdb"))
            throw DatabaseError(printfFormat(builtinText(Str::NotAnAccessFile), {path}));
        throw;
    }
}

} // namespace corvane
