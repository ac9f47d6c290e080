/*
 * Reads and writes one settings store as INI files through QSettings, without caching: every read
 * opens the files again, so a change written elsewhere or by hand is seen at once. rawValue is the
 * one lookup all readers share. It picks the files by root_, takes the first file that holds the
 * key and turns the value into text. has_text, has_number and the read methods check the type
 * afterwards. A write goes to one file only and records a message in lastError_ when it fails.
 */
#include "settings/CRegistry.h"

#include "settings/AppPaths.h"
#include "text/Str.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace corvane {
namespace {

std::optional<int> parseWholeNumber(const QString& text) {
    bool ok = false;
    // Blanks around the number are allowed: " 12 " reads as 12, while "12a" and "" read as none.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

CRegistry::CRegistry(Root root) : root_(root) {}

void CRegistry::set_sub_key(const QString& path) {
    QString group = path;
    const QString programKey = builtinText(Str::SettingsPath);
    // A path written as a key below the program's key is made relative to it, and the prefix is
    // matched regardless of case.
    if (group.startsWith(programKey, Qt::CaseInsensitive))
        group = group.mid(programKey.size());
    group.replace(u'\\', u'/');
    // Leading slashes are removed so that the group does not begin with an empty level.
    while (group.startsWith(u'/'))
        group.remove(0, 1);
    group_ = group;
}

QString CRegistry::key(const QString& name) const {
    // Without a sub-key, the names sit at the top level of the file.
    return group_.isEmpty() ? name : group_ + u'/' + name;
}

std::unique_ptr<QSettings> CRegistry::openForRead(const QString& file) const {
    // A missing file is skipped instead of opened.
    if (!QFileInfo::exists(file))
        return nullptr;
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

std::optional<QString> CRegistry::rawValue(const QString& name) const {
    QStringList files;
    if (root_ == Root::CurrentUser)
        files << AppPaths::userSettingsFile();
    else
        files << AppPaths::machineOverlayFile() << AppPaths::machineSystemFile();
    // For the machine root the overlay comes first, so a value there hides the system file's
    // value.
    for (const QString& file : files) {
        const auto settings = openForRead(file);
        if (!settings || !settings->contains(key(name)))
            continue;
        const QVariant v = settings->value(key(name));
        // An unquoted value with commas reads back as a list of texts.
        if (v.typeId() == QMetaType::QStringList)
            return v.toStringList().join(QStringLiteral(", "));
        return v.toString();
    }
    return std::nullopt;
}

bool CRegistry::has_text(const QString& name) const {
    const auto v = rawValue(name);
    // A value longer than 1024 UTF-8 bytes counts as absent, so read_text returns an empty text
    // for it.
    return v && v->toUtf8().size() <= 1024;
}

QString CRegistry::read_text(const QString& name) const {
    return has_text(name) ? *rawValue(name) : QString();
}

bool CRegistry::has_number(const QString& name) const {
    const auto v = rawValue(name);
    return v && parseWholeNumber(*v).has_value();
}

int CRegistry::read_number(const QString& name) const {
    const auto v = rawValue(name);
    if (!v)
        return -1;
    // A value that is present but not a number also gives -1, so a stored -1 looks the same as an
    // absent value.
    return parseWholeNumber(*v).value_or(-1);
}

QList<int> CRegistry::read_number_list(const QString& name) const {
    QList<int> list;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    // Runs of commas, semicolons and blanks all separate, so "0; 4 1,,2" gives 0, 4, 1, 2.
    for (const QString& piece : read_text(name).split(separators, Qt::SkipEmptyParts)) {
        // Like the C library's atoi: the leading number of the piece, else 0.
        static const QRegularExpression leading(QStringLiteral("^[+-]?\\d+"));
        const auto m = leading.match(piece);
        // "7x" gives 7 and "x" gives 0, so the list keeps one entry for each piece.
        list << (m.hasMatch() ? m.captured().toInt() : 0);
    }
    return list;
}

bool CRegistry::write_text(const QString& name, const QString& value) const {
    return write(name, value);
}

bool CRegistry::write_number(const QString& name, int value) const {
    return write(name, QString::number(value));
}

bool CRegistry::write_number_list(const QString& name, const QList<int>& list) const {
    QStringList pieces;
    for (const int n : list)
        pieces << QString::number(n);
    // Written without spaces, as "0,4,1" for {0, 4, 1}. QSettings reads it back as a list, which
    // rawValue joins again.
    return write(name, pieces.join(u','));
}

bool CRegistry::write(const QString& name, const QString& value) const {
    const QString file = root_ == Root::CurrentUser ? AppPaths::userSettingsFile()
                                                    : AppPaths::machineOverlayFile();
    // The folder is created first so that the first write on a new system can succeed.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(key(name), value);
    // sync writes to the file now, so the status that follows reflects this write.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        lastError_ = QStringLiteral("Cannot write the setting '%1' to %2.").arg(name, file);
        return false;
    }
    // A success clears the previous message, so lastError describes only the latest write.
    lastError_.clear();
    return true;
}

bool CRegistry::remove(const QString& name) const {
    const QString file = root_ == Root::CurrentUser ? AppPaths::userSettingsFile()
                                                    : AppPaths::machineOverlayFile();
    // Like write, this changes only the writable file: a value in the machine system file still
    // reads afterwards.
    QSettings settings(file, QSettings::IniFormat);
    settings.remove(key(name));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace corvane
