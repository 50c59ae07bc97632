#pragma once

// Every icon of the application is a line glyph on a 24-unit grid, drawn in one colour.

#include <QColor>

class QPainter;

namespace velmora {

enum class LineGlyph {
    // bars and cards outside the player
    television, night, person, gear, refresh, warning, update, close, timer, verified, back, tidy,
    // the player's bars and sheets
    play, pause, rewind, forward, list, chapters, subtitles, pip, moon, moonFilled, search, diagnostics, mini,
    swap, up, down, download, chapterMark, bookmark, fastForward, skipNext,
    // signing devices in and out
    phone, laptop, globe, devices, block, signOut, check, checkCircle, errorCircle,
    // search, the command palette and the history (line_icons_library.cpp)
    film, history, playCircle, home, server, sun, autoBrightness, stop, heart,
    // the library pages' sources, filters and poster badges
    cloud, subscriptions, infinity, heartFilled, shuffle, chevron, airplay, sort, star,
    // secret fields and locks
    eye, eyeHidden, unlocked,
    // the multi-view's tiles and bars (line_icons_quad.cpp)
    speaker, muted, plus, grid, connections,
    // profiles and their editor (line_icons_profiles.cpp; plus is the multi-view's)
    personAdd, pencil, sparkle, lock,
    // the television hub (line_icons_tv.cpp)
    info, qrCode, downloadDone,
    // the downloads and recordings lists (line_icons_offline.cpp)
    clock, bin, cancelCircle,
    // the film and series pages (line_icons_detail.cpp)
    share, replay,
};

// The player's bars sit on black in both themes, so their glyphs take a heavier line.
enum class LineWeight { regular, bar };

inline constexpr int kLineGlyphGrid = 24;

// Draws on the 24-unit grid; scale the painter first for other sizes.
void drawLineGlyph(QPainter &p, LineGlyph glyph, const QColor &color, LineWeight weight);

}  // namespace velmora
