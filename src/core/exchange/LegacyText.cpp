#include "exchange/LegacyText.h"

#include <QStringDecoder>

namespace corvane {

QString LegacyText::decode(const QByteArray& bytes, const QString& codePage) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder legacy(codePage.toLatin1().constData());
    if (!legacy.isValid())
        legacy = QStringDecoder(defaultCodePage().toLatin1().constData());
    return legacy.decode(bytes);
}

} // namespace corvane
