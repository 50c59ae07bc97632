#pragma once

// The line glyphs of the multi-view: a tile's sound on and off, an empty slot, the grid, the
// connection budget; drawn on the
// 24-unit grid with the pen the caller set.

#include "ui/widgets/line_glyphs.h"

class QPainter;

namespace velmora {

// False for a glyph this file does not draw.
bool drawQuadGlyph(QPainter &p, LineGlyph glyph);

}  // namespace velmora
