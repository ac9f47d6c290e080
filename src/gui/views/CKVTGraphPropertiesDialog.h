#pragma once
// The graph properties window ("Enter Graph Properties"): the X field and up
// to eight Y fields, the four chart flags and the standard graphs. Apply
// hands the choices to the document; Close applies and closes. Modeless,
// one per document.

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;

namespace corvane {
class CKVTDoc;
enum class Hint : int;
} // namespace corvane

namespace corvane::gui {

class App;

class CKVTGraphPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    CKVTGraphPropertiesDialog(App& app, CKVTDoc& doc, QWidget* parent = nullptr);

    // Lists X, Y1 .. Y8: an empty entry, then every field by position.
    QComboBox* fieldList(int index) const { return lists_[static_cast<std::size_t>(index)]; }
    QComboBox* standardGraphs() const { return standard_; }
    QCheckBox* threeD() const { return threeD_; }
    QCheckBox* bar() const { return bar_; }
    QCheckBox* area() const { return area_; }
    QCheckBox* log() const { return log_; }

    void OnApply();
    void OnClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Shows the document's graph settings.
    void showGraph();
    void OnStandardGraph(int index);
    void OnUpdate(Hint hint);

    App& app_;
    CKVTDoc& doc_;
    std::array<QComboBox*, 9> lists_{};
    QComboBox* standard_;
    QCheckBox* threeD_;
    QCheckBox* bar_;
    QCheckBox* area_;
    QCheckBox* log_;
};

} // namespace corvane::gui
