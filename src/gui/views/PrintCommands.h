#pragma once
// Print and Print Preview of a pane that paints its own pages (the trend
// graph, the laboratory report): the print dialog on the printer the user
// set up, then the pages on paper; the preview shows the pages as they
// will come out, without the paper's decoration, and its "Print..." goes
// on to the print dialog.

#include <functional>

class QPrinter;
class QWidget;

namespace corvane::gui {

class PrintCommands {
public:
    // Paints the pages onto `printer`; `paper` when they go on paper.
    using Paint = std::function<void(QPrinter& printer, bool paper)>;

    static void print(QPrinter& printer, QWidget* parent, const Paint& paint);
    static void preview(QPrinter& printer, QWidget* parent, const Paint& paint);
};

} // namespace corvane::gui
