#pragma once
// The view settings file (".kvt"): graph settings, filter texts and sort of
// a view document, little-endian, field by field, with no header.
//
//   graph settings (CKVTGraph: series list, series count and four flags)
//   equalsTexts, fromTexts, toTexts: count, then count strings each
//   sortDirection, sortField: string each
//
// The encoding of counts and strings is KvtWriter's.

#include "viewdoc/CKVTGraph.h"
#include "viewdoc/CKVTQuery.h"
#include "viewdoc/KvtReader.h"

#include <QByteArray>
#include <QString>

namespace corvane {

class KvtFile {
public:
    struct Content {
        CKVTGraph graph;
        CKVTQuery query;
        bool operator==(const Content&) const = default;
    };

    // Strings are written as UTF-8.
    static QByteArray write(const Content& content);

    // Reads a file's bytes. Throws KvtFileError when the file ends early,
    // when a count or length does not fit the bytes that are left (nothing is
    // allocated for it). Strings that are not
    // UTF-8 are read in `codePage` (empty: the setting LegacyCodePage).
    static Content read(const QByteArray& bytes, const QString& codePage = QString());
};

} // namespace corvane
