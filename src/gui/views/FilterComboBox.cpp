#include "views/FilterComboBox.h"

namespace corvane::gui {

void FilterComboBox::showPopup() {
    Q_EMIT aboutToDropDown();
    QComboBox::showPopup();
}

} // namespace corvane::gui
