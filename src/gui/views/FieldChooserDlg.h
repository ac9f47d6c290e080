#pragma once
// "Choose Desired Fields for List View": every choosable field by its
// display name in a check list of several columns, ticked when the test
// lists show it. A tick appends the field, an untick removes it; every list
// rebuilds its columns at once.

#include <QDialog>

class QListWidget;
class QListWidgetItem;

namespace corvane::gui {

class App;

class FieldChooserDlg : public QDialog {
    Q_OBJECT
public:
    explicit FieldChooserDlg(App& app, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }

private:
    void onItemChanged(QListWidgetItem* item);

    App& app_;
    QListWidget* list_;
};

} // namespace corvane::gui
