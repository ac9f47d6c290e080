/*
 * Builds the quoted, comma-separated header lines for instrument downloads from fixed column names
 * followed by generated per-size count columns. The WQN header reuses the KVT3 header and appends
 * optional channel columns.
 */
#include "exchange/InstrumentHeaders.h"

#include <initializer_list>

namespace corvane {

namespace {

// Eight sizes, so each sizeColumns call adds eight columns, each with a leading comma, such as
// ,"TotalCount4" ... ,"TotalCount68".
const char* const sizes[] = {"4", "6", "14", "21", "25", "38", "50", "68"};

QString sizeColumns(const char* prefix) {
    QString s;
    for (const char* size : sizes)
        s += QStringLiteral(",\"%1%2\"").arg(QLatin1StringView(prefix), QLatin1StringView(size));
    return s;
}

const QString rhAndTemperature = QStringLiteral(",\"RH\",\"Temperature\"");

} // namespace

QString InstrumentHeaders::write_kvt2_header() {
    // 11 named columns, then four count groups of 8, then RH and Temperature: 45 columns in all.
    return QStringLiteral("\"Machine\",\"TestNumber\",\"Type\",\"DateTime\",\"TestRef\",\"ISO_Code\","
                          "\"ISO4\",\"ISO6\",\"ISO14\",\"NAS_Code\",\"Volume\"") +
           sizeColumns("TotalCount") + sizeColumns("Stage1Count") + sizeColumns("Stage2Count") +
           sizeColumns("Stage3Count") + rhAndTemperature + u'\n';
}

QString InstrumentHeaders::write_kvt3_header() {
    // The trailing comma gives the tenth column an empty name, which the
    // import ignores; the record lines leave that field empty.
    return QStringLiteral("\"Machine\",\"TestNumber\",\"Type\",\"DateTime\",\"TestRef\",\"ISO_Code\","
                          "\"ISO4\",\"ISO6\",\"ISO14\",") +
           sizeColumns("TotalCount") + rhAndTemperature + u'\n';
}

QString InstrumentHeaders::write_wqn_header(bool extendedChannels) {
    QString header = write_kvt3_header();
    // Removes the "\n" so that the channel columns follow Temperature; without extended channels
    // the result equals the KVT3 header.
    header.chop(1);
    if (extendedChannels) {
        for (const char* size : {"4.2", "4.6", "6.4", "9.8", "13.6", "S0", "S1", "S2"})
            header += QStringLiteral(",\"TotalCount%1\"").arg(QLatin1StringView(size));
    }
    return header + u'\n';
}

} // namespace corvane
