/*
 * Chooses between two status texts according to whether the document's query has conditions. Only
 * the filtered form runs a second query, which counts every row of Log.
 */
#include "views/ListCountText.h"

#include "testdb/TestDatabase.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"
#include "viewdoc/CKVTDoc.h"

namespace corvane {

QString listCountText(const CKVTDoc& doc, TestDatabase& db) {
    if (doc.filterQuery().conditions.isEmpty())
        return printfFormat(builtinText(Str::TestsListed), {doc.recordCount()});
    const qlonglong total = db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toLongLong();
    return printfFormat(builtinText(Str::TestsListedOfTotal), {doc.recordCount(), total});
}

} // namespace corvane
