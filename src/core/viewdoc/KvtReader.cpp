/*
 * Reads the little-endian items of a .kvt file from a byte array, moving a position forward as it
 * goes. Every read goes through take, which checks the bytes left before moving. Counts and string
 * lengths are also checked against the bytes left before any list or text is built, so a damaged
 * file ends in KvtFileError rather than a large allocation.
 */
#include "viewdoc/KvtReader.h"

#include "exchange/LegacyText.h"

#include <QStringDecoder>
#include <QtEndian>

namespace corvane {

KvtReader::KvtReader(const QByteArray& bytes, QString codePage)
    : bytes_(bytes), codePage_(std::move(codePage)) {}

// take(1) throws at the end of the bytes, so indexing [0] never reads past them.
quint8 KvtReader::u8() { return static_cast<quint8>(take(1)[0]); }

quint16 KvtReader::u16() { return qFromLittleEndian<quint16>(take(2)); }

quint32 KvtReader::u32() { return qFromLittleEndian<quint32>(take(4)); }

quint32 KvtReader::count(qsizetype itemSize, const char* what) {
    const quint16 small = u16();
    // 0xFFFF is a marker, not a count: the real count follows as 32 bits.
    const quint32 n = small == 0xFFFF ? u32() : small;
    // The product is taken in 64 bits so that a 32-bit count times itemSize cannot overflow.
    // Strings pass itemSize 1 because each one takes at least its length byte, so three strings
    // need three bytes left.
    if (static_cast<qint64>(n) * itemSize > left())
        throw KvtFileError(std::string("The view file is damaged: the ") + what +
                           " count is larger than the file.");
    return n;
}

// The bytes FF 2C 01 read as 0xFF, which leads to the 16-bit form, and then 300.
quint32 KvtReader::length() {
    const quint8 small = u8();
    if (small < 0xFF)
        return small;
    const quint16 medium = u16();
    return medium < 0xFFFF ? medium : u32();
}

QString KvtReader::string() {
    // The marker 0xFF 0xFFFE announces a text in UTF-16, as a Unicode build
    // of the Windows program stores it; its length (in characters) follows
    // in the same form as any other length.
    const bool utf16 = left() >= 3 && static_cast<quint8>(bytes_[pos_]) == 0xFF &&
                       qFromLittleEndian<quint16>(bytes_.constData() + pos_ + 1) == 0xFFFE;
    // The marker is skipped only after it has been seen whole; otherwise pos_ stays put and the
    // first byte is read as a length.
    if (utf16)
        pos_ += 3;
    const quint32 n = length();
    // A UTF-16 length counts characters, so its byte size is twice that.
    const qint64 size = static_cast<qint64>(n) * (utf16 ? 2 : 1);
    if (size > left())
        throw KvtFileError("The view file is damaged: a text is longer than the file.");
    const char* p = take(static_cast<qsizetype>(size));
    if (utf16) {
        const QString text = QStringDecoder(QStringConverter::Utf16LE).decode(QByteArrayView(p, size));
        if (!QStringView(text).isValidUtf16())
            throw KvtFileError("The view file is damaged: a text is not valid UTF-16.");
        return text;
    }
    // Any other text is its n bytes, handed with the reader's code page to LegacyText::decode.
    return LegacyText::decode(QByteArray(p, static_cast<qsizetype>(n)), codePage_);
}

QStringList KvtReader::strings(const char* what) {
    const quint32 n = count(1, what);
    QStringList list;
    // count has already limited n to the bytes left, so this reservation is bounded by the file
    // size.
    list.reserve(static_cast<qsizetype>(n));
    for (quint32 i = 0; i < n; ++i)
        list.append(string());
    return list;
}

const char* KvtReader::take(qsizetype n) {
    // The check comes before pos_ moves, so a failed take leaves the position unchanged.
    if (n > left())
        throw KvtFileError("The view file ends too early.");
    const char* p = bytes_.constData() + pos_;
    pos_ += n;
    return p;
}

} // namespace corvane
