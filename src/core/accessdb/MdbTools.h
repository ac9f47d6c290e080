#pragma once
// Runs the mdbtools programs (mdb-tables, mdb-schema, mdb-export) on one
// Access file. Each program is started directly with an argument list, never
// through a shell, with fixed options and a fixed environment: the C locale
// (numbers with a decimal point), texts converted to UTF-8, and the texts of
// Access 97 files read in the Windows code page of the installation. A
// program that stays silent longer than the limit is stopped. Every failure
// throws DatabaseError with a message for the user.

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace corvane {

class MdbTools {
public:
    static constexpr int defaultSilenceMs = 120'000;

    // `accessFile` is made absolute, so that no name is taken for an option.
    // `codePage` is the Windows code page of the texts of Access 97 files.
    MdbTools(const QString& accessFile, QString codePage, int silenceMs = defaultSilenceMs);

    QString file() const { return file_; }

    // The user tables, in the file's order.
    QStringList tables() const;
    // mdb-schema's description of one table (Access type names).
    QByteArray schema(const QString& table) const;
    // mdb-export's CSV of one table, written to `sink`.
    void exportTable(const QString& table, QIODevice& sink) const;

private:
    void run(const QString& program, const QStringList& options, const QStringList& operands,
             QIODevice& sink) const;

    QString file_;
    QString codePage_;
    int silenceMs_;
};

} // namespace corvane
