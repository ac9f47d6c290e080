#pragma once
// The view settings file (".kvt"): graph settings, filter texts and sort of
// a view document, little-endian, field by field, with no header.
//
//   graph series: count, then count 32-bit signed field positions
//   series count, three_d, area, bar, log: 32-bit signed each
//   equalsTexts, fromTexts, toTexts: count, then count strings each
//   sortDirection, sortField: string each
//
// A count is 16-bit below 65535, else 0xFFFF and a 32-bit count. A string is
// its length and its 8-bit bytes: one byte below 255, else 0xFF and a 16-bit
// length below 65534, else 0xFF, 0xFFFF and a 32-bit length.

#include "viewdoc/CKVTGraph.h"
#include "viewdoc/CKVTQuery.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace corvane {

class KvtFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
