#pragma once

// The line glyphs of the downloads and recordings lists, drawn on the same 24-unit grid with the pen the
// caller set.

#include "ui/widgets/line_glyphs.h"

class QPainter;

namespace velmora {

// False for a glyph this file does not draw.
bool drawOfflineGlyph(QPainter &p, LineGlyph glyph);

}  // namespace velmora
