#pragma once

// A page's column, centred across the page and scrolling when the window is shorter than it.

class QScrollArea;
class QWidget;

namespace velmora {

// The column keeps its own maximum width; the room beside it and below it stays empty.
[[nodiscard]] QScrollArea *centredScroll(QWidget *column);

}  // namespace velmora
