/*
 * Builds a dialog listing the query log's choosable fields as checkboxes, checked where the field
 * is already in the list view. Each check or uncheck goes straight to the app, with no OK step.
 * The list is sized to show every name in four columns.
 */
#include "views/FieldChooserDlg.h"

#include "app/App.h"
#include "viewdoc/FieldDescription.h"

#include <QListWidget>
#include <QStyle>

#include <algorithm>
#include <QVBoxLayout>

namespace corvane::gui {

FieldChooserDlg::FieldChooserDlg(App& app, QWidget* parent)
    : QDialog(parent), app_(app), list_(new QListWidget(this)) {
    setWindowTitle(tr("Choose Desired Fields for List View"));
    list_->setObjectName(QStringLiteral("list1381"));
    // Columns filled top to bottom, as wide as the longest name.
    list_->setViewMode(QListView::ListMode);
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    // With no open database the list is empty, and positions beyond the field count are skipped.
    const std::vector<FieldDescription> fields =
        app_.database.isOpen() ? FieldDescription::ofQueryLog(app_.database) : std::vector<FieldDescription>();
    for (const int position : App::choosableFields()) {
        if (position >= static_cast<int>(fields.size()))
            continue;
        auto* item = new QListWidgetItem(app_.texts.field_title(fields[static_cast<std::size_t>(position)].name), list_);
        item->setData(Qt::UserRole, position);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // The check states are set before itemChanged is connected below, so filling the list
        // toggles no field.
        item->setCheckState(app_.listViewFields.contains(position) ? Qt::Checked : Qt::Unchecked);
    }
    connect(list_, &QListWidget::itemChanged, this, &FieldChooserDlg::onItemChanged);

    // Every name in full, in four columns without a scroll bar.
    const QFontMetrics fm = list_->fontMetrics();
    int widest = 0;
    for (int i = 0; i < list_->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(list_->item(i)->text()));
    const int indicator = list_->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                          list_->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    // For example, a 120-pixel name, a 20-pixel indicator and a 7-pixel average character give a
    // 161-pixel cell; its height adds 8 pixels to the line height.
    const QSize cell(widest + indicator + 3 * fm.averageCharWidth(), fm.height() + 8);
    list_->setGridSize(cell);
    constexpr int columns = 4;
    // Rounded up, so 10 fields give 3 rows.
    const int rows = (list_->count() + columns - 1) / columns;
    // Both sides of the frame, plus 4 pixels of slack.
    const int frame = 2 * list_->frameWidth() + 4;
    // The list keeps room for a horizontal scroll bar when it lays out its
    // columns, whether one shows or not.
    const int scrollBar = list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    list_->setMinimumSize(columns * cell.width() + frame, rows * cell.height() + frame + scrollBar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
}

void FieldChooserDlg::onItemChanged(QListWidgetItem* item) {
    app_.toggleChosenField(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
}

} // namespace corvane::gui
