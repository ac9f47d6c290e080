#pragma once
// "Test Record Details": every stored value of the document's current test
// on one form; the date and the reference can be corrected. The form keeps
// its own test by ID (TestRecordEditor): edits are saved into that test
// when another test is shown, before any refresh reloads the form, and when
// the form closes, however it is closed (Escape too). A save that fails is
// shown once and the form stays on its test, and the document with it. Enter
// saves the edited field and moves on; no button is a default.

#include "views/TestRecordEditor.h"

#include <QDialog>
#include <QMap>

#include <optional>

class QLineEdit;
class QGridLayout;

namespace corvane {
class CKVTDoc;
enum class Hint : int;
} // namespace corvane

namespace corvane::gui {

class App;

class CKVTRecordDlg : public QDialog {
    Q_OBJECT
public:
    CKVTRecordDlg(App& app, CKVTDoc& doc, QWidget* parent = nullptr);
    ~CKVTRecordDlg() override;

    // Saves the edits of the shown test, then shows the test `idText`.
    // Returns false (and stays) when the edits could not be saved.
    bool show_test(const QString& idText);
    qint64 shownTest() const { return editor_.id(); }

    QLineEdit* field(const QString& column) const { return fields_.value(column); }
    QLineEdit* dateEdit() const { return date_; }
    QLineEdit* referenceEdit() const { return reference_; }

    // Saves the edits; shows the reason when that fails.
    bool saveEdits();
    void OnPrint();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Saves the edits and tells every document; the reason when that fails.
    std::optional<QString> save();
    void onHint(Hint hint);
    void showValues();
    QLineEdit* addField(QGridLayout* grid, int row, int column, const QString& name);

    App& app_;
    CKVTDoc& doc_;
    TestRecordEditor editor_;
    QMap<QString, QLineEdit*> fields_;
    QLineEdit* date_ = nullptr;
    QLineEdit* reference_ = nullptr;
};

} // namespace corvane::gui
