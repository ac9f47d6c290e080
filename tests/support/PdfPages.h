#pragma once
// The texts of a PDF file's pages as poppler's pdftotext reads them: what a
// reader of the printed file finds on each page.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace corvane::test {

// One text per page; empty when the file cannot be read.
inline QStringList pdfPageTexts(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace corvane::test
