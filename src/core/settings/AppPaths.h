#pragma once
// Where the program finds and keeps its files on Linux. The program never uses
// the current directory: what it writes goes to its data folder.

#include <QString>

namespace corvane::AppPaths {

// Files shipped with the program (database template, language files):
// $CORVANE_DATA_DIR, else <prefix>/share/corvane-view next to the installed
// binary, else the source tree's data/ folder of a development build.
QString programDataDir();
QString programDataFile(const QString& name);

// The user's data folder, $XDG_DATA_HOME/corvane-view, created on demand:
// data.csv, the upgrade log and the default database live here.
QString userDataDir();
QString userDataFile(const QString& name);

// Settings files: the per-user store, the per-machine writable overlay and
// the per-machine system file an installer or administrator writes.
QString userSettingsFile();
QString machineOverlayFile();
QString machineSystemFile();

} // namespace corvane::AppPaths
