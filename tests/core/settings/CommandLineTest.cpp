/*
 * Parses argument lists with CKVTCommandLineInfo and checks the import flag, upload folder, file
 * name, shell command, splash, demo, help, version and unknown options it records. Options are
 * recognised with a slash, a dash or no prefix, and are matched case-sensitively. The upload
 * folder comes only from the argument directly after its option.
 */
#include "QtPrinters.h"
#include "settings/CKVTCommandLineInfo.h"

#include <gtest/gtest.h>

using corvane::CKVTCommandLineInfo;
using Shell = CKVTCommandLineInfo::ShellCommand;

TEST(CommandLine, OptionsAndFileName) {
    const struct {
        QStringList args;
        bool import;
        const char* uploadFolder;
        const char* fileName;
        Shell shell;
    } cases[] = {
        {{}, false, "", "", Shell::FileNew},
        {{"/Import", "/tmp/a.kv2"}, true, "", "/tmp/a.kv2", Shell::FileNew},
        {{"-Import", "/tmp/a.kv2"}, true, "", "/tmp/a.kv2", Shell::FileNew},
        {{"Import", "/tmp/a.kv2"}, true, "", "/tmp/a.kv2", Shell::FileNew},
        // Case-sensitive: "/import" is a standard option, not the import.
        {{"/import", "/tmp/a.kv2"}, false, "", "/tmp/a.kv2", Shell::FileOpen},
        {{"/UploadFolder", "/srv/up"}, false, "/srv/up", "", Shell::FileNew},
        {{"-UploadFolder", "/srv/up", "view.kvt"}, false, "/srv/up", "view.kvt", Shell::FileOpen},
        // As the last argument it changes nothing.
        {{"view.kvt", "/UploadFolder"}, false, "", "view.kvt", Shell::FileOpen},
        // Another option in between cancels the expectation.
        {{"/UploadFolder", "/nologo", "/srv/up"}, false, "", "/srv/up", Shell::FileOpen},
        {{"a.kvt", "b.kvt"}, false, "", "a.kvt", Shell::FileOpen},
    };
    for (const auto& c : cases) {
        // A fresh object per case keeps state from carrying over, and the joined arguments label
        // any failure.
        CKVTCommandLineInfo info;
        info.parse(c.args);
        const std::string where = c.args.join(u' ').toStdString();
        EXPECT_EQ(info.importRequested, c.import) << where;
        EXPECT_EQ(info.uploadFolder, QString::fromUtf8(c.uploadFolder)) << where;
        EXPECT_EQ(info.fileName, QString::fromUtf8(c.fileName)) << where;
        EXPECT_EQ(info.shellCommand(), c.shell) << where;
    }
}

TEST(CommandLine, StandardOptions) {
    CKVTCommandLineInfo info;
    // Unknown options are collected rather than rejected, and they set neither help nor version.
    info.parse({"/nologo", "--demo", "/weird"});
    EXPECT_FALSE(info.showSplash);
    EXPECT_TRUE(info.demo);
    EXPECT_EQ(info.unknownOptions, QStringList{"/weird"});
    EXPECT_FALSE(info.help || info.version);
}

TEST(CommandLine, HelpAndVersion) {
    // Every help spelling sets help without also landing among the unknown options.
    for (const char* help : {"--help", "-h", "/?", "/help"}) {
        CKVTCommandLineInfo info;
        info.parse({help});
        EXPECT_TRUE(info.help) << help;
        EXPECT_TRUE(info.unknownOptions.isEmpty()) << help;
    }
    CKVTCommandLineInfo info;
    info.parse({"--version", "--bogus"});
    EXPECT_TRUE(info.version);
    EXPECT_EQ(info.unknownOptions, QStringList{"--bogus"});
    EXPECT_TRUE(CKVTCommandLineInfo::usage().contains(QStringLiteral("--version")));
}
