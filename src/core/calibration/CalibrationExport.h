#pragma once
// The text export of a calibration ("Export Data"): lines of key, comma,
// value, numbers with six significant digits in the C locale, lines ending
// with CR LF in the file. This class makes the blocks every family shares
// and writes the text; it also tells the save dialog what to offer, which
// always proposes the calibration extension (a ".kv2" name would make the
// export look like a file of tests to import).

#include "calibration/CalibrationHeader.h"
#include "calibration/RigParameters.h"

#include <QDate>
#include <QString>

#include <optional>

namespace corvane::cal {

class CalibrationExport {
public:
    struct FileChoice {
        QString filter;        // "Name (*.ext)|*.ext|...||"
        QString defaultSuffix; // without the dot
        QString proposedName;  // empty: none

        // The extension a name typed without one gets while the file
        // dialog's filter `selected` ("Name (*.ext)") is chosen: that
        // filter's own, or the default suffix.
        QString suffixFor(const QString& selected) const;
    };
    // KVT2 and KVT3 calibrations.
    static FileChoice kvtChoice();
    // WQN calibrations: named after the instrument and the day.
    static FileChoice wqnChoice(qint32 serialNumber, const QDate& today);

    static QString number(double value);
    // "key,value\n".
    static QString line(const QString& key, const QString& value);
    static QString numberLine(const QString& key, double value);
    static QString documentBlock(const CalibrationHeader& header);
    static QString rigBlock(const RigParameters& rig);

    // Writes `text` (lines ending with '\n') with CR LF line ends, whole or
    // not at all; says why it could not.
    static std::optional<QString> write(const QString& path, const QString& text);
};

} // namespace corvane::cal
