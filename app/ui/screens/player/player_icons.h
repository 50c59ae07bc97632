#pragma once

// The player's bar icons, drawn as simple line glyphs in one colour (the bars sit on black in both themes).

#include <QColor>
#include <QIcon>

namespace velmora {

enum class PlayerGlyph {
    back, play, pause, rewind, forward, list, chapters, subtitles, pip, moon, moonFilled, search, diagnostics, mini,
    swap, up, down, download, chapterMark, bookmark, speaker, muted, plus, grid,
};

[[nodiscard]] QIcon playerIcon(PlayerGlyph glyph, const QColor &color);

}  // namespace velmora
