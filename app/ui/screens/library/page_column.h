#pragma once

// The layout pieces every library page starts from: the page's own column, edge to edge, and a scroll
// area that scrolls one column up and down only.

class QScrollArea;
class QString;
class QVBoxLayout;
class QWidget;

namespace velmora {

// A vertical layout on page with no margins and no spacing.
[[nodiscard]] QVBoxLayout *pageColumn(QWidget *page);
// Frameless, its widget resized to its width, no horizontal scroll bar.
[[nodiscard]] QScrollArea *pageScrollArea(const QString &objectName, QWidget *parent);

}  // namespace velmora
