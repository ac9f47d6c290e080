/*
 * Emits aboutToDropDown before the base popup opens, so a listener can fill the entries in time.
 * widthFor asks the style for a combo box's size around the text's width and height, so the arrow
 * and frame are included.
 */
#include "views/FilterComboBox.h"

#include <QStyle>
#include <QStyleOptionComboBox>

namespace corvane::gui {

void FilterComboBox::showPopup() {
    Q_EMIT aboutToDropDown();
    QComboBox::showPopup();
}

int FilterComboBox::widthFor(const QString& text) const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = text;
    const QSize contents(fontMetrics().horizontalAdvance(text), fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this).width();
}

} // namespace corvane::gui
