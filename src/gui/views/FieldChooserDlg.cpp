#include "views/FieldChooserDlg.h"

#include "app/App.h"
#include "viewdoc/FieldDescription.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace corvane::gui {

FieldChooserDlg::FieldChooserDlg(App& app, QWidget* parent)
    : QDialog(parent), app_(app), list_(new QListWidget(this)) {
    setWindowTitle(tr("Choose Desired Fields for List View"));
    list_->setObjectName(QStringLiteral("list1381"));
    // Columns of 175 pixels, filled top to bottom.
    list_->setViewMode(QListView::ListMode);
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    list_->setGridSize(QSize(175, list_->fontMetrics().height() + 8));
    const std::vector<FieldDescription> fields =
        app_.database.isOpen() ? FieldDescription::ofQueryLog(app_.database) : std::vector<FieldDescription>();
    for (const int position : App::choosableFields()) {
        if (position >= static_cast<int>(fields.size()))
            continue;
        auto* item = new QListWidgetItem(app_.texts.field_title(fields[static_cast<std::size_t>(position)].name), list_);
        item->setData(Qt::UserRole, position);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(app_.listViewFields.contains(position) ? Qt::Checked : Qt::Unchecked);
    }
    connect(list_, &QListWidget::itemChanged, this, &FieldChooserDlg::onItemChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    resize(4 * 175 + 40, 22 * (list_->fontMetrics().height() + 8) / 2 + 40);
}

void FieldChooserDlg::onItemChanged(QListWidgetItem* item) {
    app_.toggleChosenField(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
}

} // namespace corvane::gui
