#pragma once
// Asks for a test database on a PostgreSQL server: host, port, database
// and user. There is no password field: libpq reads the password from
// ~/.pgpass or PGPASSWORD, so that it is never a setting of ours.

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QSpinBox;

namespace corvane::gui {

class ServerDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServerDatabaseDialog(QWidget* parent = nullptr);

    // The URL of the database the person named, none when cancelled.
    static std::optional<QString> ask(QWidget* parent);

    void accept() override;
    QString url() const { return url_; }

private:
    QLineEdit* host_;
    QSpinBox* port_;
    QLineEdit* database_;
    QLineEdit* user_;
    QString url_;
};

} // namespace corvane::gui
