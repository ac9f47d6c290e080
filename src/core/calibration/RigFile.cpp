/*
 * Parses a rig file of key,value lines and a custom distribution file of eight counts into a
 * RigParameters record. Both readers load at most 64 KiB through readText and take values through
 * number. They work on a copy or a CustomDistribution, so that a refused file returns its reason
 * before the record is assigned.
 */
#include "calibration/RigFile.h"

#include "calibration/CustomDistribution.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <map>

namespace corvane::cal {

namespace {

constexpr qint64 largestFile = 64 * 1024; // a few lines; anything bigger is not a rig file

std::optional<QString> readText(const QString& path, QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return printfFormat(builtinText(Str::RigFileNotRead), {path, file.errorString()});
    // Reading one byte past the limit tells a file of exactly 64 KiB from a longer one without
    // loading the rest.
    const QByteArray bytes = file.read(largestFile + 1);
    if (bytes.size() > largestFile)
        return printfFormat(builtinText(Str::RigFileNotRead), {path, builtinText(Str::RigFileTooLong)});
    text = QString::fromUtf8(bytes);
    return std::nullopt;
}

std::optional<double> number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok); // C locale
    // Text such as "inf" is refused along with text that does not parse at all.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Keys of values that apply() computes; their lines are accepted and their values dropped.
const QStringList computedKeys{"calc_init_volume", "calc_qty_add", "calc_volume", "calc_concentration",
                               "rig_cleanliness_count"};

} // namespace

std::optional<QString> RigFile::read(const QString& path, RigParameters& rig, Volumes volumes) {
    QString text;
    if (auto fault = readText(path, text))
        return fault;
    RigParameters read = rig;
    // Maps each numeric key to the member it sets, so one branch parses them all; a key repeated
    // later in the file overwrites the earlier value.
    const std::map<QString, double RigParameters::*> readings{
        {"meas_init_level", &RigParameters::meas_init_level},
        {"desired_concentration", &RigParameters::desired_concentration},
        {"meas_qty_add", &RigParameters::meas_qty_add},
        {"meas_final_level", &RigParameters::meas_final_level},
        {"rig_param_volume_mult", &RigParameters::rig_param_volume_mult},
        {"rig_param_volume_constant", &RigParameters::rig_param_volume_constant},
    };
    // Every line is counted, skipped ones included, so the number in a refusal matches the file's
    // line.
    int lineNumber = 0;
    for (const QString& raw : text.split(u'\n')) {
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line == u"RIG PARAMETERS")
            continue;
        const qsizetype comma = line.indexOf(u',');
        const QString key = line.left(comma).trimmed();
        // Only the first comma splits, so an identifier may contain commas; an empty value is kept
        // as an identifier but fails as a number.
        const QString value = comma < 0 ? QString() : line.mid(comma + 1).trimmed();
        const auto bad = [&] { return printfFormat(builtinText(Str::RigFileBadLine), {path, lineNumber, line}); };
        if (comma < 0)
            return bad();
        if (key == u"rig_param_identifier") {
            read.rig_param_identifier = value;
        } else if (key == u"bottled_reference_fluid") {
            if (value != u"0" && value != u"1")
                return bad();
            read.bottled_reference_fluid = value == u"1";
        } else if (const auto reading = readings.find(key); reading != readings.end()) {
            const auto v = number(value);
            if (!v)
                return bad();
            read.*(reading->second) = *v;
        } else if (!computedKeys.contains(key)) {
            return bad();
        }
    }
    // With the family's own volumes, the M and C check and apply() are skipped, and the readings
    // stay as read.
    if (volumes == Volumes::FromRigConstants) {
        if (auto fault = RigParameters::checkRig(read.rig_param_volume_mult, read.rig_param_volume_constant))
            return fault;
        read.apply();
    }
    rig = read;
    return std::nullopt;
}

std::optional<QString> RigFile::readDistribution(const QString& path, RigParameters& rig) {
    QString text;
    if (auto fault = readText(path, text))
        return fault;
    // Runs of commas and whitespace separate fields and empty fields are dropped, so "1,,2" gives
    // two fields.
    const QStringList fields =
        text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    CustomDistribution distribution(rig);
    if (fields.size() != qsizetype(calibrationSizes.size()))
        return printfFormat(builtinText(Str::DistributionFileCount), {path, int(calibrationSizes.size())});
    for (std::size_t i = 0; i < calibrationSizes.size(); ++i) {
        const auto v = number(fields[qsizetype(i)]);
        if (!v)
            return printfFormat(builtinText(Str::CustomCountInvalid), {calibrationSizes[i]});
        distribution.setCount(i, *v);
    }
    if (auto fault = distribution.store(rig))
        return fault;
    // Set only after store has accepted the counts.
    rig.use_custom_distribution = true;
    return std::nullopt;
}

} // namespace corvane::cal
