/*
 * Holds the table of calibration families and looks them up by the name `--family` takes. It also
 * joins those names into the list that help and error messages show.
 */
#include "CalibrationFamily.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace corvane::cli {

std::span<const CalibrationFamily> CalibrationFamily::all() {
    // Built once, on the first call, and kept for the life of the program.
    static const std::vector<CalibrationFamily> families{kvt3CalibrationFamily(), wqnCalibrationFamily()};
    return families;
}

const CalibrationFamily* CalibrationFamily::named(const QString& name) {
    const auto families = all();
    const auto found = std::find_if(families.begin(), families.end(),
                                    [&name](const CalibrationFamily& f) { return f.name == name; });
    // The pointer points into the static table, so it stays valid after this call returns; the
    // name must match exactly.
    return found == families.end() ? nullptr : &*found;
}

QString CalibrationFamily::names() {
    QStringList list;
    for (const CalibrationFamily& f : all())
        list << f.name;
    return list.join(QStringLiteral(", "));
}

} // namespace corvane::cli
