#include "settings/CKVTCommandLineInfo.h"

namespace corvane {

void CKVTCommandLineInfo::parse(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        const bool isOption = argument.startsWith(u'/') || argument.startsWith(u'-');
        QString text = isOption ? argument.mid(1) : argument;
        if (isOption && argument.startsWith(QStringLiteral("--")))
            text = text.mid(1);

        if (text == u"Import") {
            importRequested = true;
        } else if (isOption) {
            if (text == u"UploadFolder") {
                expectUploadFolder = true;
                continue;
            }
            expectUploadFolder = false;
            if (text == u"nologo" || text == u"nosplash")
                showSplash = false;
            else if (text == u"demo")
                demo = true;
            else
                unknownOptions << argument;
        } else {
            if (expectUploadFolder)
                uploadFolder = argument;
            else if (fileName.isEmpty())
                fileName = argument;
        }
        expectUploadFolder = false;
    }
}

CKVTCommandLineInfo::ShellCommand CKVTCommandLineInfo::shellCommand() const {
    if (importRequested || fileName.isEmpty())
        return ShellCommand::FileNew;
    return ShellCommand::FileOpen;
}

} // namespace corvane
