/*
 * Turns the POSIX locale variables into a language tag, finds the best-matching language file for
 * it in a directory, and reads that file into a text table. The file is decoded with a code page
 * and handed over as lines. choose() falls back from the full tag to its two-letter language, then
 * to the plain file, so every tag, including an empty or malformed one, yields a path inside the
 * directory.
 */
#include "lang/LanguageFile.h"

#include "exchange/LegacyText.h"
#include "lang/TextTable.h"
#include "settings/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace corvane {

namespace {

bool isLanguageTag(const QString& tag) {
    // Static so the pattern is compiled once: two lower-case letters, optionally followed by a
    // dash and two upper-case letters.
    static const QRegularExpression form(QStringLiteral("^[a-z]{2}(-[A-Z]{2})?$"));
    return form.match(tag).hasMatch();
}

} // namespace

QString LanguageFile::languageTagFromEnvironment() {
    QByteArray locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qgetenv(name);
        if (!locale.isEmpty())
            break;
    }
    // Drop the code set and the modifier: "de_DE.UTF-8@euro" -> "de_DE".
    const qsizetype cut = locale.indexOf('.') >= 0 ? locale.indexOf('.') : locale.indexOf('@');
    if (cut >= 0)
        locale.truncate(cut);
    const QString name = QString::fromLatin1(locale).replace(u'_', u'-');
    // A five-character name with a dash in the middle is case-fixed, so "de-de" becomes "de-DE";
    // any other name, such as "EN", is only lowercased.
    const QString tag =
        name.size() == 5 && name[2] == u'-' ? name.left(2).toLower() + u'-' + name.mid(3).toUpper() : name.toLower();
    return isLanguageTag(tag) ? tag : QString();
}

QString LanguageFile::choose(const QString& directory, const QString& tag) {
    const QDir dir(directory);
    if (!isLanguageTag(tag))
        return dir.filePath(QStringLiteral("Lang.xml"));
    const auto candidate = [&dir](const QString& t) {
        return dir.filePath(QStringLiteral("Lang-%1.xml").arg(t));
    };
    if (QFileInfo::exists(candidate(tag)))
        return candidate(tag);
    // Only a tag with a region tries the language alone: for "de-DE" with no "Lang-de-DE.xml", it
    // tries "Lang-de.xml".
    if (tag.size() > 3 && QFileInfo::exists(candidate(tag.left(2))))
        return candidate(tag.left(2));
    return dir.filePath(QStringLiteral("Lang.xml"));
}

void LanguageFile::load(TextTable& table) {
    load(table, AppPaths::programDataDir(), languageTagFromEnvironment());
}

void LanguageFile::load(TextTable& table, const QString& directory, const QString& tag,
                        const QString& codePage) {
    QFile file(choose(directory, tag));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The raw bytes are decoded by LegacyText with the given code page, which is empty when the
    // caller passes none.
    const QString text = LegacyText::decode(file.readAll(), codePage);
    table.read(text.split(u'\n'));
}

} // namespace corvane
