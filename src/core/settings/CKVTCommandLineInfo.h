#pragma once
// The program's command line: the options Import and UploadFolder of the
// desktop program, the standard ones, and the file name. Arguments are taken
// in order; one starting with "/" or "-" is an option and loses that
// character (a second "-", as in --demo, is dropped too). Names are
// case-sensitive. An argument that begins with "/" but is an absolute path
// (it has another "/", or names an existing file) is a plain argument.

#include <QString>
#include <QStringList>

namespace corvane {

class CKVTCommandLineInfo {
public:
    enum class ShellCommand { FileNew, FileOpen, FileNothing };

    void parse(const QStringList& arguments); // without the program name

    bool importRequested = false;
    QString uploadFolder;
    bool expectUploadFolder = false;

    bool showSplash = true;    // "nologo" / "nosplash" turn it off
    bool demo = false;         // "demo": start a simulated instrument
    bool help = false;         // "help", "h", "?": print the usage and end
    bool version = false;      // "version": print the version and end
    QString fileName;          // first plain argument
    QStringList unknownOptions;

    // What the program does first: a new view, or open the view file named.
    // With Import the file is imported into a new view instead of opened.
    ShellCommand shellCommand() const;

    // The usage text --help prints.
    static QString usage();
};

} // namespace corvane
