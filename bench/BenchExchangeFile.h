/*
 * Builds a comma-separated exchange file in memory at construction and writes it in one call: a
 * quoted header row, then one row per test. The constructor throws if the file cannot be opened or
 * is written short. `columns` keeps the same names unquoted, for callers that list them in SQL.
 */
#pragma once
// The exchange file the import benches read: N tests of 52 fields each (the
// header's names, numbers, a time 37 s apart, texts), written once into a
// folder of the bench.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace corvane::bench {

struct ExchangeFile {
    QString path;
    QString columns; // the header's names, comma-separated

    ExchangeFile(const QString& filePath, int testCount) : path(filePath) {
        QStringList names{QStringLiteral("Machine"), QStringLiteral("TestNumber"), QStringLiteral("Type"),
                          QStringLiteral("DateTime"), QStringLiteral("TestRef"), QStringLiteral("ISO_Code"),
                          QStringLiteral("ISO4"), QStringLiteral("ISO6"), QStringLiteral("ISO14"),
                          QStringLiteral("Volume")};
        // Four stage prefixes times eight sizes give 32 count columns, matching the 32 values each
        // row gets below.
        for (const char* stage : {"TotalCount", "Stage1Count", "Stage2Count", "Stage3Count"}) {
            for (const char* size : {"4", "6", "14", "21", "25", "38", "50", "68"})
                names << QString::fromLatin1(stage) + QString::fromLatin1(size);
        }
        names << QStringLiteral("RH") << QStringLiteral("Temperature");
        columns = names.join(u',');
        // Each name is quoted: joined with "," between quotes, then wrapped in a leading and
        // trailing quote.
        QByteArray text = '"' + names.join(QStringLiteral("\",\"")).toLatin1() + "\"\n";
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < testCount; ++i) {
            text += QByteArray::number(1000 + i % 7) + ',' + QByteArray::number(i) + ",3,\"" +
                    start.addSecs(i * 37LL).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() +
                    "\",\"Line " + QByteArray::number(i % 13) + "\",\"18/16/13\",18,16,13,10";
            // Values stay in 0..249999; for i = 0, c = 1 the value is 977.
            for (int c = 0; c < 32; ++c)
                text += ',' + QByteArray::number((i * 31 + c * 977) % 250000);
            // RH cycles 35.5 to 44.5; temperature is always 40.25.
            text += ',' + QByteArray::number(35.5 + i % 10, 'f', 6) + ',' +
                    QByteArray::number(40.25, 'f', 6) + '\n';
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            throw std::runtime_error("cannot write the exchange file");
    }
};

} // namespace corvane::bench
