/*
 * Decides a text's encoding in three steps: UTF-16 by byte-order mark, then strict UTF-8, then a
 * named 8-bit code page. The code page comes from the caller, or else from the setting, or else
 * from the default.
 */
#include "exchange/LegacyText.h"

#include "settings/AppSettings.h"
#include "settings/CRegistry.h"

#include <QStringDecoder>

namespace corvane {

QString LegacyText::configuredCodePage() {
    // A per-user value wins; a blank value falls through to the per-machine one, then to the
    // default.
    for (const auto root : {CRegistry::Root::CurrentUser, CRegistry::Root::LocalMachine}) {
        const QString name = CRegistry(root).read_text(SettingName::LegacyCodePage).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return defaultCodePage();
}

bool LegacyText::isUtf16(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

QString LegacyText::decode(const QByteArray& bytes, const QString& codePage) {
    // An odd byte count cannot be UTF-16, so such bytes go straight to the UTF-8 check.
    if (isUtf16(bytes) && bytes.size() % 2 == 0) {
        // FF FE marks little-endian and FE FF big-endian; the two mark bytes are sliced off before
        // decoding.
        QStringDecoder utf16(bytes.startsWith('\xFF') ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = utf16.decode(QByteArrayView(bytes).sliced(2));
        // Anything but whole, paired UTF-16 is 8-bit text that merely starts
        // with the same two bytes.
        if (!utf16.hasError() && QStringView(text).isValidUtf16())
            return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // hasError reports any invalid sequence, so only wholly valid UTF-8 is taken as UTF-8.
    if (!utf8.hasError())
        return text;
    QStringDecoder legacy((codePage.isEmpty() ? configuredCodePage() : codePage).toLatin1().constData());
    // An unknown code-page name gives an invalid decoder, which is replaced by the default code
    // page.
    if (!legacy.isValid())
        legacy = QStringDecoder(defaultCodePage().toLatin1().constData());
    return legacy.decode(bytes);
}

} // namespace corvane
