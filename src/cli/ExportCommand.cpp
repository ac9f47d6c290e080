// `corvane export [--where FIELD=VALUE|FIELD>=VALUE|FIELD<=VALUE]... [-o FILE]`:
// the tests of the database as exchange text, selected like the test list's
// "equals", "from" and "to" filter boxes select them.

#include "Commands.h"

#include "CliDatabase.h"
#include "WhereConditions.h"

#include "exchange/RecordExporter.h"
#include "viewdoc/CKVTQuery.h"
#include "viewdoc/FieldDescription.h"
#include "viewdoc/FilterQueryBuilder.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

#include <unistd.h>

namespace corvane::cli {
namespace {

// Writes `bytes` to an open device; false when the system refused a part.
bool writeAll(QFileDevice& device, const QByteArray& bytes) {
    return device.write(bytes) == bytes.size() && device.flush();
}

// Standard output, or FILE: a regular (or new) file is replaced as a whole
// only once everything is written; anything else (a device, a pipe) is
// written directly, never renamed over. An empty text on failure, else the
// system's reason.
QString writeExport(const QByteArray& bytes, const std::optional<QString>& path) {
    if (!path) {
        QFile standardOutput;
        if (!standardOutput.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            !writeAll(standardOutput, bytes))
            return QStringLiteral("standard output: ") + standardOutput.errorString();
        return {};
    }
    const QFileInfo info(*path);
    if (info.exists() && !info.isFile()) {
        QFile file(*path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !writeAll(file, bytes))
            return *path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || !writeAll(file, bytes) || !file.commit())
        return *path + QStringLiteral(": ") + file.errorString();
    return {};
}

} // namespace

int runExport(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Write the tests of the test database as exchange text (standard output "
                       "unless -o is given)."));
    const QCommandLineOption where(
        QStringLiteral("where"),
        QStringLiteral("Only tests whose FIELD equals VALUE (FIELD=VALUE), is at least VALUE "
                       "(FIELD>=VALUE) or at most VALUE (FIELD<=VALUE). May be repeated."),
        QStringLiteral("CONDITION"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write to FILE."), QStringLiteral("FILE"));
    parser.addOption(where);
    parser.addOption(output);
    if (const auto code = ctx.parse(parser, QStringLiteral("export"), args))
        return *code;
    if (!parser.positionalArguments().isEmpty())
        return ctx.fail(QStringLiteral("export: unexpected argument '%1'")
                            .arg(parser.positionalArguments().front()),
                        ExitUsage);

    TestDatabase db;
    if (!openDatabase(ctx, db))
        return ExitFailure;
    try {
        const std::vector<FieldDescription> fields = FieldDescription::ofQueryLog(db);
        CKVTQuery query = allTestsQuery(fields);
        if (const QString problem = addConditions(QStringLiteral("export"), parser.values(where), fields, query);
            !problem.isEmpty())
            return ctx.fail(problem, ExitUsage);
        const QByteArray text =
            RecordExporter::export_records(db, FilterQueryBuilder(fields).build(query)).toUtf8();
        ctx.out.flush();
        const QString problem = writeExport(
            text, parser.isSet(output) ? std::optional(parser.value(output)) : std::nullopt);
        if (!problem.isEmpty())
            return ctx.fail(QStringLiteral("export: ") + problem);
    } catch (const DatabaseError& e) {
        return ctx.fail(QStringLiteral("export: ") + e.text());
    }
    return ExitOk;
}

} // namespace corvane::cli
