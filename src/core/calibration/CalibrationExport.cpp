/*
 * Builds the text of a calibration export from key,value lines and writes it with CR LF line ends,
 * and describes for each family the save dialog's filter, default suffix and proposed name.
 */
#include "calibration/CalibrationExport.h"

#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace corvane::cal {

CalibrationExport::FileChoice CalibrationExport::kvtChoice() {
    return {builtinText(Str::KvtCalibrationExportFilter), QStringLiteral("kvtcal"), QString()};
}

CalibrationExport::FileChoice CalibrationExport::wqnChoice(qint32 serialNumber, const QDate& today) {
    // The name joins the serial number, a four-digit year and a two-digit month and day with
    // hyphens.
    return {builtinText(Str::WqnCalibrationExportFilter), QStringLiteral("wqncal"),
            printfFormat(QStringLiteral("%d-%4d-%02d-%02d"),
                         {serialNumber, today.year(), today.month(), today.day()})};
}

QString CalibrationExport::FileChoice::suffixFor(const QString& selected) const {
    // Captures the letters and digits after "(*." up to a space, semicolon or closing parenthesis:
    // "Calibration (*.kvtcal)" gives kvtcal, "(*.a;*.b)" gives a, and "All (*)" has no match and
    // so gets the default.
    static const QRegularExpression pattern(QStringLiteral(R"(\(\*\.([A-Za-z0-9]+)[ ;)])"));
    const QRegularExpressionMatch match = pattern.match(selected);
    return match.hasMatch() ? match.captured(1) : defaultSuffix;
}

QString CalibrationExport::number(double value) {
    // Six significant digits in the 'g' form: 1234567 becomes 1.23457e+06, while 0.5 stays 0.5.
    return QString::number(value, 'g', 6);
}

QString CalibrationExport::line(const QString& key, const QString& value) {
    return key + u',' + value + u'\n';
}

QString CalibrationExport::numberLine(const QString& key, double value) {
    return line(key, number(value));
}

QString CalibrationExport::documentBlock(const CalibrationHeader& header) {
    return QStringLiteral("CALIBRATION DOCUMENT VALUES\n") + numberLine(QStringLiteral("date_"), header.date_) +
           line(QStringLiteral("serial_number_"), QString::number(header.serial_number_));
}

QString CalibrationExport::rigBlock(const RigParameters& rig) {
    const std::pair<const char*, double> before[] = {
        {"meas_init_level", rig.meas_init_level},
        {"calc_init_volume", rig.calc_init_volume},
        {"desired_concentration", rig.desired_concentration},
        {"calc_qty_add", rig.calc_qty_add},
        {"meas_qty_add", rig.meas_qty_add},
        {"meas_final_level", rig.meas_final_level},
        {"calc_volume", rig.calc_volume},
        {"calc_concentration", rig.calc_concentration},
        {"rig_param_volume_mult", rig.rig_param_volume_mult},
        {"rig_param_volume_constant", rig.rig_param_volume_constant}};
    QString text = QStringLiteral("    RIG PARAMETERS\n");
    for (const auto& [key, value] : before)
        text += numberLine(QLatin1String(key), value);
    // The identifier is written as text between the numeric fields and the cleanliness count,
    // which keeps the fixed key order.
    return text + line(QStringLiteral("rig_param_identifier"), rig.rig_param_identifier) +
           numberLine(QStringLiteral("rig_cleanliness_count"), rig.rig_cleanliness_count);
}

std::optional<QString> CalibrationExport::write(const QString& path, const QString& text) {
    QString crlf = text;
    // Line ends are converted before encoding, so callers build the text with plain newlines.
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray bytes = crlf.toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("ios_base::failbit set");
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("ios_base::badbit set");
    return std::nullopt;
}

} // namespace corvane::cal
