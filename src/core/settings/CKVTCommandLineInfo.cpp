/*
 * Parses the argument list in one pass, setting the object's public flags and names; isOption
 * decides for each argument whether it is an option. UploadFolder is the only option that takes a
 * value. It sets expectUploadFolder and skips the reset at the end of the loop, so only the very
 * next argument, and only if it is plain, becomes the folder. shellCommand then reads the result.
 */
#include "settings/CKVTCommandLineInfo.h"

#include "text/Str.h"

#include <QFileInfo>

namespace corvane {
namespace {

// On Linux an absolute path also begins with "/": such an argument is a
// path when it has another "/" or names an existing file ("/Import" is an
// option, "/tmp/a.kv2" a file).
bool isOption(const QString& argument) {
    if (argument.startsWith(u'-'))
        return argument.size() > 1;
    if (!argument.startsWith(u'/'))
        return false;
    // "/Import" is an option unless a file /Import exists.
    return !argument.mid(1).contains(u'/') && !QFileInfo::exists(argument);
}

} // namespace

void CKVTCommandLineInfo::parse(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        const bool option = isOption(argument);
        QString text = option ? argument.mid(1) : argument;
        // "--demo" becomes "-demo" after the first cut, then "demo".
        if (option && argument.startsWith(QStringLiteral("--")))
            text = text.mid(1);

        // Import is recognised with or without a prefix, so a plain "Import" sets the request and
        // never becomes the file name.
        if (text == u"Import") {
            importRequested = true;
        } else if (option) {
            if (text == u"UploadFolder") {
                expectUploadFolder = true;
                continue;
            }
            expectUploadFolder = false;
            if (text == u"nologo" || text == u"nosplash")
                showSplash = false;
            else if (text == u"demo")
                demo = true;
            else if (text == u"help" || text == u"h" || text == u"?")
                help = true;
            else if (text == u"version")
                version = true;
            else
                unknownOptions << argument;
        } else {
            if (expectUploadFolder)
                uploadFolder = argument;
            else if (fileName.isEmpty())
                fileName = argument;
        }
        // Any argument other than UploadFolder ends the wait. With "/UploadFolder /demo x", the
        // folder stays empty and x becomes the file name.
        expectUploadFolder = false;
    }
}

QString CKVTCommandLineInfo::usage() { return builtinText(Str::CommandLineUsage); }

CKVTCommandLineInfo::ShellCommand CKVTCommandLineInfo::shellCommand() const {
    // Import always starts a new view, even when a file is named.
    if (importRequested || fileName.isEmpty())
        return ShellCommand::FileNew;
    return ShellCommand::FileOpen;
}

} // namespace corvane
