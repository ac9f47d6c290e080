#pragma once
// Reads the items of a view settings file (".kvt") as KvtWriter writes
// them. Every read that would go past the end, and every count or length
// larger than the bytes left, throws KvtFileError before anything is
// allocated for it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace corvane {

class KvtFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KvtReader {
public:
    // Strings that are not UTF-8 are read in `codePage` (empty: the setting
    // LegacyCodePage). `bytes` must outlive the reader.
    KvtReader(const QByteArray& bytes, QString codePage);

    quint8 u8();
    quint16 u16();
    quint32 u32();
    qint32 i32() { return static_cast<qint32>(u32()); }
    bool flag() { return i32() != 0; }
    // A count of items that take at least `itemSize` bytes each; `what`
    // names them in the error.
    quint32 count(qsizetype itemSize, const char* what);
    QString string();
    QStringList strings(const char* what);
    qsizetype left() const { return bytes_.size() - pos_; }

private:
    // A length of one, three or seven bytes (0xFF and 0xFFFF announce the longer forms).
    quint32 length();
    const char* take(qsizetype n);

    const QByteArray& bytes_;
    QString codePage_;
    qsizetype pos_ = 0;
};

} // namespace corvane
