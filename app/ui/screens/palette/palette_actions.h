#pragma once

// What the command palette lists: the 14 fixed actions (pages, then the three theme modes), one search per
// source, and, from two characters on, the first 8 film and 8 series titles that hold the query. Plain
// data and filters, so the dialog only shows and runs them.

#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"
#include "data/sources/iptv_provider.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/line_icons.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

struct PaletteAction
{
    LineGlyph icon = LineGlyph::search;
    QString label = {};
    std::optional<QString> subtitle = {};
    // Exactly one of these says what choosing it does: push a page, switch the theme, search a source.
    QString path = {};
    std::optional<ThemeMode> theme = {};
    IptvProviderPtr source = {};
};

inline constexpr qsizetype kPaletteTitleLimit = 8;
inline constexpr qsizetype kPaletteTitleMinimum = 2;

[[nodiscard]] const QList<PaletteAction> &baseActions();
// "Search <name>" for each source, in the list's order.
[[nodiscard]] QList<PaletteAction> sourceActions(const QList<IptvProviderPtr> &sources);

// The query as the palette compares it: trimmed and lower-cased.
[[nodiscard]] QString paletteQuery(const QString &typed);
// All for an empty query; else those whose label or subtitle holds it, those where it starts a word first.
[[nodiscard]] QList<PaletteAction> filterActions(const QList<PaletteAction> &actions, const QString &query);

// The library's titles lower-cased once, for a key press that has no debounce.
template <typename Entry>
struct TitleIndex
{
    QList<Entry> entries;
    QStringList keys;
};
[[nodiscard]] TitleIndex<MovieEntry> indexTitles(const MovieEntries &films);
[[nodiscard]] TitleIndex<SeriesEntry> indexTitles(const SeriesEntries &series);
// The first 8 entries (in the list's order) that the cap allows and whose title holds the query; none
// under two characters.
[[nodiscard]] MovieEntries matchTitles(const TitleIndex<MovieEntry> &index, const QString &query, const RatingCap &cap);
[[nodiscard]] SeriesEntries matchTitles(const TitleIndex<SeriesEntry> &index, const QString &query, const RatingCap &cap);

// "2019 · Demo library", or the source's name alone.
[[nodiscard]] QString filmLine(const MovieEntry &film);

}  // namespace velmora
