#pragma once
// Text files that come from the Windows program (exchange files, view
// settings strings, language files) are 8-bit text in a Windows code page.
// Files written by this program are UTF-8. A file is read as UTF-16 when it
// starts with that byte-order mark (Windows editors save "Unicode" text so),
// as UTF-8 when its bytes are valid UTF-8 (a byte-order mark is dropped),
// otherwise in the legacy code page that the setting `LegacyCodePage` names.

#include <QByteArray>
#include <QString>

namespace corvane {

class LegacyText {
public:
    // The code page used when the setting names none or one that is unknown.
    static QString defaultCodePage() { return QStringLiteral("windows-1252"); }

    // The code page the setting `LegacyCodePage` names (per user, else per
    // machine), or the default.
    static QString configuredCodePage();

    // True when `bytes` start with a UTF-16 byte-order mark.
    static bool isUtf16(const QByteArray& bytes);

    // Decodes `bytes`; an empty `codePage` means the configured one.
    static QString decode(const QByteArray& bytes, const QString& codePage = QString());
};

} // namespace corvane
