#pragma once
// The print preview of a test list: one page at a time, painted when it is
// shown, so that a list of any length opens at once. The pages are those
// ListPrinter prints on the printer's paper. Print... closes the preview
// with Accepted, for the print command to follow.

#include "views/ListPrinter.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QPageLayout;
class QSpinBox;

namespace corvane::gui {

class ListPreviewDlg : public QDialog {
    Q_OBJECT
public:
    // Resolution of the preview pages, before the screen's scaling.
    static constexpr int dotsPerInch = 100;

    ListPreviewDlg(const CKVTDoc& doc, const TestListModel& model, const QPageLayout& layout,
                   QWidget* parent = nullptr);

    int pageCount() const { return pages_; }
    // The page shown, from 0, and its picture.
    int shownPage() const { return shown_; }
    const QImage& picture() const { return picture_; }
    void showPage(int index);

private:
    ListPrinter list_;
    ListPrinter::Page page_;
    ListPrinter::Columns columns_;
    qreal ratio_;
    int pages_;
    int shown_ = -1;
    QImage picture_;
    QLabel* view_;
    QSpinBox* number_;
};

} // namespace corvane::gui
