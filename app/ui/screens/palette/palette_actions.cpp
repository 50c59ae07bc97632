/*
 * Builds the palette's actions and narrows actions and library titles to what was typed. Callers
 * pass the query through paletteQuery first, because labels and titles are lower-cased here while
 * the query is compared as given. Titles take two steps: indexTitles stores a lower-case key
 * beside each entry, and matchTitles scans those keys, so a key press does not convert the whole
 * library again. Apart from the fixed action list, nothing is kept between calls.
 */
#include "ui/screens/palette/palette_actions.h"

#include "ui/routes.h"

namespace velmora {

namespace {

PaletteAction page(LineGlyph icon, const char *label, const PlainRoute &route, const char *subtitle = nullptr)
{
    PaletteAction action{.icon = icon, .label = QString::fromUtf8(label), .path = route.location()};
    if (subtitle)
        action.subtitle = QString::fromUtf8(subtitle);
    return action;
}

PaletteAction theme(LineGlyph icon, const char *label, ThemeMode mode)
{
    return PaletteAction{.icon = icon, .label = QString::fromUtf8(label), .theme = mode};
}

template <typename Entry>
TitleIndex<Entry> keyed(const QList<Entry> &entries)
{
    // The key at a position belongs to the entry at the same position; firstMatches reads both
    // lists side by side, so neither may be reordered or filtered alone.
    TitleIndex<Entry> index{entries, {}};
    index.keys.reserve(entries.size());
    for (const Entry &entry : entries)
        index.keys.append(entry.item.title.toLower());
    return index;
}

template <typename Entry>
QList<Entry> firstMatches(const TitleIndex<Entry> &index, const QString &query, const RatingCap &cap)
{
    QList<Entry> found;
    // The cleaned query is what counts: "a " typed into the field arrives as "a" and finds no
    // titles.
    if (query.size() < kPaletteTitleMinimum)
        return found;
    for (qsizetype i = 0; i < index.keys.size() && found.size() < kPaletteTitleLimit; ++i) {
        // An entry the cap refuses takes no slot, so the scan goes on until eight allowed titles
        // are found or the keys run out.
        if (index.keys.at(i).contains(query) && cap.allows(index.entries.at(i)))
            found.append(index.entries.at(i));
    }
    return found;
}

}  // namespace

const QList<PaletteAction> &baseActions()
{
    // Built on the first call and then kept, so the returned reference stays valid for later
    // callers.
    static const QList<PaletteAction> actions{
        page(LineGlyph::home, "Home", routes::root, "Open the home hub"),
        page(LineGlyph::television, "Live TV", routes::live),
        page(LineGlyph::film, "Movies", routes::movies),
        page(LineGlyph::television, "TV Shows", routes::series),
        page(LineGlyph::playCircle, "Continue Watching", routes::continueWatching),
        page(LineGlyph::night, "Tonight", routes::tonight),
        page(LineGlyph::history, "History", routes::history),
        page(LineGlyph::download, "Downloads", routes::downloads),
        page(LineGlyph::person, "Profiles", routes::profiles),
        page(LineGlyph::gear, "Settings", routes::settings),
        page(LineGlyph::server, "Manage Providers", routes::manageProviders),
        theme(LineGlyph::night, "Theme: Dark", ThemeMode::Dark),
        theme(LineGlyph::sun, "Theme: Light", ThemeMode::Light),
        theme(LineGlyph::autoBrightness, "Theme: System", ThemeMode::System),
    };
    return actions;
}

QList<PaletteAction> sourceActions(const QList<IptvProviderPtr> &sources)
{
    QList<PaletteAction> actions;
    for (const IptvProviderPtr &source : sources) {
        // A null source has no name to put in the label.
        if (!source)
            continue;
        actions.append(PaletteAction{.icon = LineGlyph::search,
                                     .label = QStringLiteral("Search ") + source->name,
                                     .subtitle = QStringLiteral("Movies, series, channels"),
                                     .source = source});
    }
    return actions;
}

QString paletteQuery(const QString &typed)
{
    return typed.trimmed().toLower();
}

namespace {

// Whether query starts a word of text (both lower-cased): at the start or after a character that is no
// letter or digit.
bool startsAWord(const QString &text, const QString &query)
{
    // Later occurrences count as well: "s" in "movies, series" is first found at 5, after a
    // letter, then at 8, after a space, which is a word start.
    for (qsizetype at = text.indexOf(query); at >= 0; at = text.indexOf(query, at + 1)) {
        if (at == 0 || !text.at(at - 1).isLetterOrNumber())
            return true;
    }
    return false;
}

}  // namespace

QList<PaletteAction> filterActions(const QList<PaletteAction> &actions, const QString &query)
{
    if (query.isEmpty())
        return actions;
    // A word that begins with what was typed is the likelier meaning: those come first, each group in
    // the list's order.
    QList<PaletteAction> atWordStart;
    QList<PaletteAction> inside;
    for (const PaletteAction &action : actions) {
        const QString label = action.label.toLower();
        // A missing subtitle becomes an empty text, which cannot hold the query, known here not to
        // be empty.
        const QString subtitle = action.subtitle ? action.subtitle->toLower() : QString();
        if (startsAWord(label, query) || startsAWord(subtitle, query))
            atWordStart.append(action);
        else if (label.contains(query) || subtitle.contains(query))
            inside.append(action);
    }
    // For "s", TV Shows comes before Movies although the list has them the other way round,
    // because in Movies the letter only ends the word.
    return atWordStart + inside;
}

TitleIndex<MovieEntry> indexTitles(const MovieEntries &films)
{
    return keyed(films);
}

TitleIndex<SeriesEntry> indexTitles(const SeriesEntries &series)
{
    return keyed(series);
}

MovieEntries matchTitles(const TitleIndex<MovieEntry> &index, const QString &query, const RatingCap &cap)
{
    return firstMatches(index, query, cap);
}

SeriesEntries matchTitles(const TitleIndex<SeriesEntry> &index, const QString &query, const RatingCap &cap)
{
    return firstMatches(index, query, cap);
}

QString filmLine(const MovieEntry &film)
{
    const QString source = film.provider ? film.provider->name : QString();
    // A missing or empty year drops the separator too.
    if (film.item.year && !film.item.year->isEmpty())
        return *film.item.year + QStringLiteral(" · ") + source;
    return source;
}

}  // namespace velmora
