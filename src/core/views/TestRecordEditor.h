#pragma once
// The test a details form or report sheet shows, held by its ID, and the
// values typed into the form: the details form's date and reference, and
// any column a report sheet lets the user change. Saving writes into that
// test by its ID, never into whichever row another view stands on. A failed
// save keeps the edits and gives the reason, so that the form can show it
// and stay on its test.

#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>

namespace corvane {

class TestDatabase;

class TestRecordEditor {
public:
    // Longest text a text field of the test table takes.
    static constexpr int maxTextLength = 255;

    explicit TestRecordEditor(TestDatabase& db) : db_(db) {}

    // Reads the test with this ID (drops unsaved edits: save first). False,
    // and no test shown, when there is none.
    bool load(qint64 id);
    bool loaded() const { return id_ >= 0; }
    qint64 id() const { return id_; }

    // A value of the shown test as the form shows it; empty for an unknown column.
    QString text(const QString& column) const;

    void setDateText(const QString& text);
    void setReference(const QString& text);
    QString dateText() const { return dateText_; }
    QString reference() const { return reference_; }
    // A value typed for `column`, as the form shows it (numbers in the C
    // locale or with a decimal comma, dates as YYYY-MM-DD [HH:MM:SS], a tick
    // as 1 or 0, empty for no value). `label` names the field in the reason
    // a save gives when the value cannot be read.
    void setValue(const QString& column, const QString& text, const QString& label = {});
    // The typed value of `column`, else the stored one.
    QString value(const QString& column) const;
    bool modified() const;
    bool dateReadable() const;
    // The first typed column whose value cannot be stored; none when all can.
    std::optional<QString> unreadableColumn() const;

    // Saves the edits into the shown test. Returns the reason when it could
    // not be saved (a date that cannot be read, a text that is too long, the
    // engine's text); nothing when it was saved or there was nothing to save.
    std::optional<QString> save();

private:
    struct Edit {
        QString text;
        QString label;
    };
    // The value to store for a typed text; none when it cannot be read.
    std::optional<QVariant> storedValue(const QString& column, const QString& text) const;

    TestDatabase& db_;
    qint64 id_ = -1;
    QSqlRecord record_;
    QString storedDate_;
    QString storedReference_;
    QString dateText_;
    QString reference_;
    std::map<QString, Edit> edits_;
};

} // namespace corvane
