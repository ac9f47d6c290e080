/*
 * Turns a view document's graph settings, filter texts and sort into .kvt bytes and back. write
 * and read handle the same fields in the same order (graph, equals, from and to texts, direction,
 * field), so a change to one must be made in the other too.
 */
#include "viewdoc/KvtFile.h"

#include "viewdoc/KvtWriter.h"

namespace corvane {

QByteArray KvtFile::write(const Content& content) {
    KvtWriter w;
    content.graph.write(w);
    const CKVTQuery& q = content.query;
    w.strings(q.equalsTexts);
    w.strings(q.fromTexts);
    w.strings(q.toTexts);
    w.string(q.sortDirection);
    w.string(q.sortField);
    return w.bytes();
}

KvtFile::Content KvtFile::read(const QByteArray& bytes, const QString& codePage) {
    KvtReader r(bytes, codePage);
    Content c;
    c.graph = CKVTGraph::read(r);
    c.query.equalsTexts = r.strings("filter");
    c.query.fromTexts = r.strings("filter");
    c.query.toTexts = r.strings("filter");
    c.query.sortDirection = r.string();
    c.query.sortField = r.string();
    return c;
}

} // namespace corvane
