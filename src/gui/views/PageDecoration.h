#pragma once
// The decoration of a printed page: the maker's name and the program's
// title in light grey, upright along the right edge of the paper. Paper
// only, never the preview.

class QPainter;
class QRect;

namespace corvane::gui {

// `paper` is the whole sheet in the painter's coordinates, `dpi` the
// device's resolution.
void drawPageDecoration(QPainter& painter, const QRect& paper, int dpi);

} // namespace corvane::gui
