#pragma once
// The main window: menus, toolbar with the reporting-format box, status
// bar, and the view documents as tabs or separate child windows. It also
// runs the upload folder watch from a 100 ms timer.

#include "exchange/RecordImporter.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

namespace corvane {
class UploadFolderWatch;
enum class Hint : int;
} // namespace corvane

namespace corvane::gui {

class App;
class CMDISplitterFrame;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(App& app);
    ~CMainFrame() override;

    // A new view document; with `importFile` the file is imported into the
    // test database when the view is first shown.
    CMDISplitterFrame* newDocument(const QString& importFile = QString());
    bool openDocument(const QString& path);
    CMDISplitterFrame* activeFrame() const;
    QList<CMDISplitterFrame*> frames() const;
    void updateAllDocuments(Hint hint);
    // Closes every document; false when one stayed open (its details form
    // kept edits that cannot be saved).
    bool closeAllDocuments();
    // Another test database is open (or none): a new view shows it.
    void databaseChanged();

    bool useDocumentTabs() const { return useDocumentTabs_; }
    void setUseDocumentTabs(bool on);
    QComboBox* formatBox() const { return formatBox_; }
    QMdiArea* mdiArea() const { return mdi_; }
    UploadFolderWatch* uploadWatch() const { return watch_.get(); }
    QAction* action(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void applyDocumentMode();
    // Without tabs: the windows cascade, each filling most of the area.
    void cascadeNormalWindows();
    void updateActions();
    // The title bar names the active document.
    void updateTitle();
    void updateRecentFiles();
    void addRecentFile(const QString& path);
    void onTimer();
    // The upload folder's import, on a worker with a progress window; none
    // when it could not run (the files stay for a later scan).
    std::optional<ImportResult> importUploaded(const QString& text);
    // The count of tests the active document lists, in the status bar.
    void showListCount();
    void openWithDialog();
    // File > New Calibration follows calibration access.
    void offerCalibration();
    // An action with the own icon `ownIcon` (or the theme's `themeIcon`
    // where the desktop's theme has it); either may be empty.
    QAction* makeAction(const QString& name, const QString& text, const QString& ownIcon,
                        const QString& themeIcon, const QKeySequence& shortcut = {});
    CMDISplitterFrame* addFrame(std::unique_ptr<CMDISplitterFrame> frame);

    App& app_;
    QMdiArea* mdi_;
    QComboBox* formatBox_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* calibrationMenu_ = nullptr;
    QTimer* timer_;
    std::unique_ptr<UploadFolderWatch> watch_;
    QLabel* listCount_;
    bool useDocumentTabs_ = true;
};

} // namespace corvane::gui
