#pragma once
// Chooses the language file for the user's language and country and reads it
// into a text table. The files live in the program's data directory:
// "Lang-de-DE.xml" for the full tag, "Lang-de.xml" for the language alone,
// "Lang.xml" (English) otherwise.

#include <QString>

namespace corvane {

class TextTable;

class LanguageFile {
public:
    // The user's language tag ("de-DE") from LC_ALL, LC_MESSAGES or LANG,
    // the first that is set and not empty ("de_DE.UTF-8@euro" gives
    // "de-DE"). Anything that is not of the form "ll" or "ll-RR" (such as
    // "C" or "POSIX") gives an empty tag, so that a locale name can never
    // pick a file outside the data directory.
    static QString languageTagFromEnvironment();

    // The file to read for `tag` in `directory`.
    static QString choose(const QString& directory, const QString& tag);

    // load_language_file: reads the file chosen in the program's data folder.
    static void load(TextTable& table);

    // Reads the file chosen for `tag` in `directory` into `table`. A missing file
    // leaves the table as it was.
    static void load(TextTable& table, const QString& directory,
                     const QString& tag = languageTagFromEnvironment(),
                     const QString& codePage = QString());
};

} // namespace corvane
