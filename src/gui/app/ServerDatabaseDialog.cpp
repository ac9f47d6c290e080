/*
 * Asks for the server, port, database and user of a test database. On OK the entries become a
 * database URL; the dialog stays open while they make none. ask() runs the dialog modally and
 * hands back that URL.
 */
#include "app/ServerDatabaseDialog.h"

#include "testdb/DatabaseError.h"
#include "testdb/DatabaseLocation.h"
#include "text/Str.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>

namespace corvane::gui {

ServerDatabaseDialog::ServerDatabaseDialog(QWidget* parent)
    : QDialog(parent), host_(new QLineEdit(this)), port_(new QSpinBox(this)),
      database_(new QLineEdit(this)), user_(new QLineEdit(this)) {
    setWindowTitle(tr("Test Database on a Server"));
    // The spin box accepts only valid TCP port numbers and starts at the location's default port.
    port_->setRange(1, 65535);
    port_->setValue(DatabaseLocation::defaultPort);
    // The user name starts as the login name from the environment, or empty when USER is unset.
    user_->setText(qEnvironmentVariable("USER"));
    auto* form = new QFormLayout(this);
    form->addRow(tr("&Host:"), host_);
    form->addRow(tr("&Port:"), port_);
    form->addRow(tr("&Database:"), database_);
    form->addRow(tr("&User:"), user_);
    auto* note = new QLabel(tr("The password is read from ~/.pgpass or PGPASSWORD."), this);
    note->setWordWrap(true);
    form->addRow(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void ServerDatabaseDialog::accept() {
    try {
        // Host, database and user are trimmed first, so stray spaces typed around them never reach
        // the URL.
        url_ = DatabaseLocation::server(user_->text().trimmed(), host_->text().trimmed(), port_->value(),
                                        database_->text().trimmed())
                   .text();
    } catch (const DatabaseError& e) {
        QMessageBox::warning(this, builtinText(Str::ApplicationTitle), e.text());
        // On a rejected location the dialog stays open with the entries as typed, so they can be
        // corrected.
        return;
    }
    QDialog::accept();
}

// The URL is read from the dialog after exec() returns, while the local dialog still exists.
std::optional<QString> ServerDatabaseDialog::ask(QWidget* parent) {
    ServerDatabaseDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.url();
}

} // namespace corvane::gui
