/*
 * Runs the mdbtools programs on one Access file and gives back their output. tables and schema
 * collect it in memory, while exportTable streams it into the caller's device. All three go
 * through run. run finds the program, fixes its environment and reads its output until it exits.
 * It throws a DatabaseError when the program is missing, fails to start, stays silent longer than
 * silenceMs or exits with an error.
 */
#include "accessdb/MdbTools.h"

#include "testdb/DatabaseError.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QBuffer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace corvane {
namespace {

// Dates as the test database stores them; date-only columns get midnight.
const QString dateFormat = QStringLiteral("%Y-%m-%d %H:%M:%S");

// The end of what a program said on its error output, enough to tell why it
// failed without flooding the message.
constexpr qsizetype errorTextLimit = 2000;

} // namespace

// The path is made absolute once here, so every later call passes the same file.
MdbTools::MdbTools(const QString& accessFile, QString codePage, int silenceMs)
    : file_(QFileInfo(accessFile).absoluteFilePath()), codePage_(std::move(codePage)),
      silenceMs_(silenceMs) {}

QStringList MdbTools::tables() const {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // "-1" lists one table per line; blank lines are dropped below.
    run(QStringLiteral("mdb-tables"), {QStringLiteral("-1")}, {file_}, out);
    QStringList names;
    for (const QByteArray& line : out.data().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QByteArray MdbTools::schema(const QString& table) const {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Every switch removes a part of the output, so that only the CREATE TABLE block with one line
    // per column remains for MdbSchema.
    run(QStringLiteral("mdb-schema"),
        {QStringLiteral("--no-drop-table"), QStringLiteral("--no-not-null"),
         QStringLiteral("--no-default-values"), QStringLiteral("--no-not_empty"),
         QStringLiteral("--no-comments"), QStringLiteral("--no-indexes"),
         QStringLiteral("--no-relations"), QStringLiteral("--table=") + table},
        {file_, QStringLiteral("access")}, out);
    return out.data();
}

void MdbTools::exportTable(const QString& table, QIODevice& sink) const {
    // Binary columns are dropped: no column of a test database holds any.
    run(QStringLiteral("mdb-export"),
        {QStringLiteral("--bin=strip"), QStringLiteral("--date-format=") + dateFormat,
         QStringLiteral("--datetime-format=") + dateFormat},
        {file_, table}, sink);
}

void MdbTools::run(const QString& program, const QStringList& options, const QStringList& operands,
                   QIODevice& sink) const {
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        throw DatabaseError(printfFormat(builtinText(Str::MdbToolMissing), {program}));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // Asks for UTF-8 output, which is why tables() decodes lines with fromUtf8.
    environment.insert(QStringLiteral("MDBICONV"), QStringLiteral("UTF-8"));
    // The code page given at construction is passed on to the tools.
    environment.insert(QStringLiteral("MDB_JET3_CHARSET"), codePage_);
    environment.remove(QStringLiteral("MDBOPTS")); // debugging switches change the output
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    // "--" ends the options, whatever the names after it look like.
    process.start(executable, options + QStringList{QStringLiteral("--")} + operands,
                  QIODevice::ReadOnly);

    const auto failed = [&](const QString& why) {
        return DatabaseError(printfFormat(builtinText(Str::MdbToolFailed), {program, file_, why}));
    };
    // silenceMs_ bounds every wait: start, each wait for output and the wait after a kill.
    if (!process.waitForStarted(silenceMs_))
        throw failed(process.errorString());
    QByteArray errors;
    // Standard output goes straight to the sink, and a short write ends the run. Only the last
    // 2000 bytes of error output are kept.
    const auto drain = [&] {
        const QByteArray chunk = process.readAllStandardOutput();
        if (!chunk.isEmpty() && sink.write(chunk) != chunk.size())
            throw failed(sink.errorString());
        errors += process.readAllStandardError();
        if (errors.size() > errorTextLimit)
            errors = errors.right(errorTextLimit);
    };
    while (process.state() != QProcess::NotRunning) {
        // Times out only while the program still runs without output. The message gives seconds,
        // so 30000 ms reads "30".
        if (!process.waitForReadyRead(silenceMs_) && process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(silenceMs_);
            throw DatabaseError(printfFormat(builtinText(Str::MdbToolSilent),
                                             {program, QString::number(silenceMs_ / 1000.0), file_}));
        }
        drain();
    }
    // Reads what was still buffered when the program exited.
    drain();
    // A crash or a non-zero exit code is an error. The program's own error text is reported when
    // there is any, and Qt's error string otherwise.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said = QString::fromUtf8(errors).trimmed();
        throw failed(said.isEmpty() ? process.errorString() : said);
    }
}

} // namespace corvane
