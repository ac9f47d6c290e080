/*
 * Appends the little-endian items of a .kvt file to one growing byte array, which bytes() returns.
 * Counts and string lengths use short forms with marker-led longer forms, matching what KvtReader
 * expects.
 */
#include "viewdoc/KvtWriter.h"

#include <QtEndian>

namespace corvane {

void KvtWriter::u8(quint8 v) { bytes_.append(static_cast<char>(v)); }

void KvtWriter::u16(quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    bytes_.append(b, 2);
}

void KvtWriter::u32(quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    bytes_.append(b, 4);
}

void KvtWriter::count(quint32 n) {
    // 65535 itself takes the long form, because 0xFFFF in the short form is the marker.
    if (n < 0xFFFF) {
        u16(static_cast<quint16>(n));
    } else {
        u16(0xFFFF);
        u32(n);
    }
}

void KvtWriter::string(const QString& s) {
    // The written length is the number of UTF-8 bytes, not characters.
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

void KvtWriter::strings(const QStringList& list) {
    count(static_cast<quint32>(list.size()));
    for (const QString& s : list)
        string(s);
}

} // namespace corvane
