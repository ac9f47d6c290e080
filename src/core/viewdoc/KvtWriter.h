#pragma once
// Writes the items of a view settings file (".kvt"): little-endian numbers,
// counts and strings in the encoding the file has always used.
//
// A count is 16-bit below 65535, else 0xFFFF and a 32-bit count. A string is
// its length and its bytes (UTF-8): one byte below 255, else 0xFF and a
// 16-bit length below 65534, else 0xFF, 0xFFFF and a 32-bit length.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace corvane {

class KvtWriter {
public:
    void u8(quint8 v);
    void u16(quint16 v);
    void u32(quint32 v);
    void i32(qint32 v) { u32(static_cast<quint32>(v)); }
    void flag(bool on) { i32(on ? 1 : 0); }
    void count(quint32 n);
    void string(const QString& s);
    void strings(const QStringList& list);
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

} // namespace corvane
