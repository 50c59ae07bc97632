#pragma once

// Brings a part of a widget to the middle of every scroll area around it, with a short ease-out scroll, so
// that what a remote focuses is never under the edge of the page.
//
//   centreInScrollAreas(tileView->viewport(), tileRect, 240);

#include <QRect>

class QWidget;

namespace velmora {

// rect is in w's coordinates; each enclosing QScrollArea scrolls (clamped to its range) over durationMs.
void centreInScrollAreas(QWidget *w, const QRect &rect, int durationMs);

}  // namespace velmora
