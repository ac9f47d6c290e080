#include "viewdoc/KvtFile.h"

#include "exchange/LegacyText.h"

#include <QtEndian>

#include <limits>

namespace corvane {

namespace {

class Writer {
public:
    void u8(quint8 v) { bytes_.append(static_cast<char>(v)); }
    void u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes_.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes_.append(b, 4);
    }
    void i32(qint32 v) { u32(static_cast<quint32>(v)); }
    void count(quint32 n) {
        if (n < 0xFFFF) {
            u16(static_cast<quint16>(n));
        } else {
            u16(0xFFFF);
            u32(n);
        }
    }
    void string(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        const auto n = static_cast<quint32>(utf8.size());
        if (n < 0xFF) {
            u8(static_cast<quint8>(n));
        } else if (n < 0xFFFE) {
            u8(0xFF);
            u16(static_cast<quint16>(n));
        } else {
            u8(0xFF);
            u16(0xFFFF);
            u32(n);
        }
        bytes_.append(utf8);
    }
    void strings(const QStringList& list) {
        count(static_cast<quint32>(list.size()));
        for (const QString& s : list)
            string(s);
    }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

class Reader {
public:
    Reader(const QByteArray& bytes, QString codePage)
        : bytes_(bytes), codePage_(std::move(codePage)) {}

    quint8 u8() { return static_cast<quint8>(take(1)[0]); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    qint32 i32() { return static_cast<qint32>(u32()); }
    bool flag() { return i32() != 0; }

    // A count of items that take at least `itemSize` bytes each.
    quint32 count(qsizetype itemSize, const char* what) {
        const quint16 small = u16();
        const quint32 n = small == 0xFFFF ? u32() : small;
        if (static_cast<qint64>(n) * itemSize > left())
            throw KvtFileError(std::string("The view file is damaged: the ") + what +
                               " count is larger than the file.");
        return n;
    }
    QString string() {
        quint32 n = u8();
        if (n == 0xFF) {
            n = u16();
            if (n == 0xFFFE)
                throw KvtFileError("The view file is damaged: unknown string marker.");
            if (n == 0xFFFF)
                n = u32();
        }
        if (static_cast<qint64>(n) > left())
            throw KvtFileError("The view file is damaged: a text is longer than the file.");
        const char* p = take(static_cast<qsizetype>(n));
        return LegacyText::decode(QByteArray(p, static_cast<qsizetype>(n)), codePage_);
    }
    QStringList strings(const char* what) {
        const quint32 n = count(1, what);
        QStringList list;
        list.reserve(static_cast<qsizetype>(n));
        for (quint32 i = 0; i < n; ++i)
            list.append(string());
        return list;
    }
    qsizetype left() const { return bytes_.size() - pos_; }

private:
    const char* take(qsizetype n) {
        if (n > left())
            throw KvtFileError("The view file ends too early.");
        const char* p = bytes_.constData() + pos_;
        pos_ += n;
        return p;
    }

    const QByteArray& bytes_;
    QString codePage_;
    qsizetype pos_ = 0;
};

} // namespace

QByteArray KvtFile::write(const Content& content) {
    Writer w;
    const CKVTGraph& g = content.graph;
    w.count(static_cast<quint32>(g.series.size()));
    for (const qint32 s : g.series)
        w.i32(s);
    w.i32(g.seriesCount);
    w.i32(g.three_d ? 1 : 0);
    w.i32(g.area ? 1 : 0);
    w.i32(g.bar ? 1 : 0);
    w.i32(g.log ? 1 : 0);
    const CKVTQuery& q = content.query;
    w.strings(q.equalsTexts);
    w.strings(q.fromTexts);
    w.strings(q.toTexts);
    w.string(q.sortDirection);
    w.string(q.sortField);
    return w.bytes();
}

KvtFile::Content KvtFile::read(const QByteArray& bytes, const QString& codePage) {
    Reader r(bytes, codePage);
    Content c;
    const quint32 series = r.count(4, "graph series");
    c.graph.series.reserve(series);
    for (quint32 i = 0; i < series; ++i)
        c.graph.series.push_back(r.i32());
    c.graph.seriesCount = r.i32();
    c.graph.three_d = r.flag();
    c.graph.area = r.flag();
    c.graph.bar = r.flag();
    c.graph.log = r.flag();
    c.query.equalsTexts = r.strings("filter");
    c.query.fromTexts = r.strings("filter");
    c.query.toTexts = r.strings("filter");
    c.query.sortDirection = r.string();
    c.query.sortField = r.string();
    return c;
}

} // namespace corvane
