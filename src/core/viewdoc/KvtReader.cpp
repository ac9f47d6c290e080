#include "viewdoc/KvtReader.h"

#include "exchange/LegacyText.h"

#include <QtEndian>

namespace corvane {

KvtReader::KvtReader(const QByteArray& bytes, QString codePage)
    : bytes_(bytes), codePage_(std::move(codePage)) {}

quint8 KvtReader::u8() { return static_cast<quint8>(take(1)[0]); }

quint16 KvtReader::u16() { return qFromLittleEndian<quint16>(take(2)); }

quint32 KvtReader::u32() { return qFromLittleEndian<quint32>(take(4)); }

quint32 KvtReader::count(qsizetype itemSize, const char* what) {
    const quint16 small = u16();
    const quint32 n = small == 0xFFFF ? u32() : small;
    if (static_cast<qint64>(n) * itemSize > left())
        throw KvtFileError(std::string("The view file is damaged: the ") + what +
                           " count is larger than the file.");
    return n;
}

QString KvtReader::string() {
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

QStringList KvtReader::strings(const char* what) {
    const quint32 n = count(1, what);
    QStringList list;
    list.reserve(static_cast<qsizetype>(n));
    for (quint32 i = 0; i < n; ++i)
        list.append(string());
    return list;
}

const char* KvtReader::take(qsizetype n) {
    if (n > left())
        throw KvtFileError("The view file ends too early.");
    const char* p = bytes_.constData() + pos_;
    pos_ += n;
    return p;
}

} // namespace corvane
