#include "calibration/CalibrationExport.h"

#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QSaveFile>

namespace corvane::cal {

namespace {
QString line(const char* key, const QString& value) {
    return QLatin1String(key) + u',' + value + u'\n';
}
} // namespace

CalibrationExport::FileChoice CalibrationExport::kvtChoice() {
    return {builtinText(Str::KvtCalibrationExportFilter), QStringLiteral("kvtcal"), QString()};
}

CalibrationExport::FileChoice CalibrationExport::wqnChoice(qint32 serialNumber, const QDate& today) {
    return {builtinText(Str::WqnCalibrationExportFilter), QStringLiteral("wqncal"),
            printfFormat(QStringLiteral("%d-%4d-%02d-%02d"),
                         {serialNumber, today.year(), today.month(), today.day()})};
}

QString CalibrationExport::number(double value) {
    return QString::number(value, 'g', 6);
}

QString CalibrationExport::documentBlock(const CalibrationHeader& header) {
    return QStringLiteral("CALIBRATION DOCUMENT VALUES\n") + line("date_", number(header.date_)) +
           line("serial_number_", QString::number(header.serial_number_));
}

QString CalibrationExport::rigBlock(const RigParameters& rig) {
    return QStringLiteral("    RIG PARAMETERS\n") + line("meas_init_level", number(rig.meas_init_level)) +
           line("calc_init_volume", number(rig.calc_init_volume)) +
           line("desired_concentration", number(rig.desired_concentration)) +
           line("calc_qty_add", number(rig.calc_qty_add)) + line("meas_qty_add", number(rig.meas_qty_add)) +
           line("meas_final_level", number(rig.meas_final_level)) + line("calc_volume", number(rig.calc_volume)) +
           line("calc_concentration", number(rig.calc_concentration)) +
           line("rig_param_volume_mult", number(rig.rig_param_volume_mult)) +
           line("rig_param_volume_constant", number(rig.rig_param_volume_constant)) +
           line("rig_param_identifier", rig.rig_param_identifier) +
           line("rig_cleanliness_count", number(rig.rig_cleanliness_count));
}

std::optional<QString> CalibrationExport::write(const QString& path, const QString& text) {
    QString crlf = text;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray bytes = crlf.toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("ios_base::failbit set");
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("ios_base::badbit set");
    return std::nullopt;
}

} // namespace corvane::cal
