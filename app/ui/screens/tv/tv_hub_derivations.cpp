/*
 * Turns provider records, continue items and update state into the plain values that the hub's
 * widgets display. Hero slides carry a destination along with their texts, so a click needs no
 * second lookup, while tiles carry an id. The functions keep no state of their own and work from
 * their arguments. Missing optional values become empty strings, empty addresses or absent
 * subtitles, which spares the widgets from testing for them in most places.
 */
#include "ui/screens/tv/tv_hub_derivations.h"

#include "data/live/visible_channels.h"
#include "platform/net/redact.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

QUrl urlOf(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? QUrl(*text) : QUrl();
}

// Blank parts are dropped before joining, so no separator is left dangling: "1999" and " 8.1 "
// give "1999 • 8.1", and a score alone gives "8.1". With neither, the result is none rather than
// an empty string.
std::optional<QString> yearAndScore(const std::optional<QString> &year, const std::optional<QString> &score)
{
    QStringList parts;
    for (const std::optional<QString> &part : {year, score})
        if (part && !part->trimmed().isEmpty())
            parts << part->trimmed();
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" • "));
}

// The limit is an upper bound; a shorter list simply contributes what it has. Entries are taken
// from the front, so the caller's order decides which ones appear.
template <typename Entry, typename Make>
void appendFirst(QList<TvHeroSlide> &slides, const QList<Entry> &entries, qsizetype limit, Make make)
{
    for (qsizetype i = 0; i < std::min(limit, entries.size()); ++i)
        slides.append(make(entries[i]));
}

}  // namespace

bool leadsNowhere(const TvDestination &destination)
{
    return std::holds_alternative<std::monostate>(destination);
}

TvHeroSlide TvHeroSlide::fromContinue(const ContinueItem &item)
{
    return {item.title, item.subtitle, item.image, continueDestination(item)};
}

TvHeroSlide TvHeroSlide::fromMovie(const MovieEntry &entry)
{
    return {entry.item.title, yearAndScore(entry.item.year, entry.item.rating), entry.item.poster,
            MovieDetailKey{entry.provider, entry.item}};
}

TvHeroSlide TvHeroSlide::fromSeries(const SeriesEntry &entry)
{
    return {entry.item.title, yearAndScore(entry.item.year, entry.item.rating), entry.item.poster,
            SeriesDetailKey{entry.provider, entry.item}};
}

// Each group has its own limit, and places left free by one are not passed to another. Without
// continue items, the films come first but do not grow in number.
QList<TvHeroSlide> heroSlides(const QList<ContinueItem> &continueItems, const QList<MovieEntry> &films,
                              const QList<SeriesEntry> &series)
{
    QList<TvHeroSlide> slides;
    appendFirst(slides, continueItems, kHeroContinueSlides, &TvHeroSlide::fromContinue);
    appendFirst(slides, films, kHeroFilmSlides, &TvHeroSlide::fromMovie);
    appendFirst(slides, series, kHeroSeriesSlides, &TvHeroSlide::fromSeries);
    return slides;
}

int heroSlideAt(int index, qsizetype count)
{
    if (count <= 0)
        return 0;
    const int n = int(count);
    // The remainder of a negative number is negative in C++, so n is added before the second
    // remainder. With 3 slides, -1 becomes 2 and 5 also becomes 2.
    return ((index % n) + n) % n;
}

// The record must be present as well as the kind. An item with neither a usable film nor a series
// gets the empty destination that leadsNowhere() recognises.
TvDestination continueDestination(const ContinueItem &item)
{
    if (item.kind == ContinueKind::movie && item.movie)
        return MovieDetailKey{item.provider, *item.movie};
    if (item.series)
        return SeriesDetailKey{item.provider, *item.series};
    return std::monostate{};
}

// The first match in list order wins. Null entries are passed over and other kinds do not count,
// so a list without an Xtream source gives null.
IptvProviderPtr liveSourceOf(const SourceList &sources)
{
    for (const IptvProviderPtr &source : sources)
        if (source && source->kind == ProviderKind::xtream)
            return source;
    return nullptr;
}

// Filtering comes before the cut, so hidden channels do not use up places in the rail.
QList<Channel> liveRailChannels(const LineUp &channels)
{
    // The rail reads the whole line-up, so the adult rule every other live list keeps is applied here.
    return visibleChannels(channels, ChannelPrefs{}).mid(0, kLiveRailChannels).toList();
}

QList<Tile> continueTiles(const QList<ContinueItem> &items)
{
    QList<Tile> tiles;
    tiles.reserve(items.size());
    for (const ContinueItem &item : items) {
        Tile tile;
        tile.id = item.key();
        tile.title = item.title;
        tile.subtitle = item.subtitle.value_or(QString());
        tile.image = urlOf(item.image);
        // Keeps the progress within the 0 to 1 range: a stored 1.2 is shown as 1.
        tile.progress = std::clamp(item.progress, 0.0, 1.0);
        tiles.append(std::move(tile));
    }
    return tiles;
}

// One body serves films and series because both entry types offer an item with id, title, year and
// poster.
template <typename Entry>
QList<Tile> posterTiles(const QList<Entry> &entries)
{
    QList<Tile> tiles;
    tiles.reserve(entries.size());
    for (const Entry &entry : entries) {
        Tile tile;
        tile.id = entry.item.id;
        tile.title = entry.item.title;
        tile.subtitle = entry.item.year.value_or(QString());
        tile.image = urlOf(entry.item.poster);
        tiles.append(std::move(tile));
    }
    return tiles;
}

QList<Tile> filmTiles(const QList<MovieEntry> &films)
{
    return posterTiles(films);
}

QList<Tile> seriesTiles(const QList<SeriesEntry> &series)
{
    return posterTiles(series);
}

QList<Tile> channelTiles(const QList<Channel> &channels)
{
    QList<Tile> tiles;
    tiles.reserve(channels.size());
    for (const Channel &channel : channels) {
        Tile tile;
        tile.id = channel.id;
        tile.title = channel.name;
        tile.image = urlOf(channel.logo);
        tiles.append(std::move(tile));
    }
    return tiles;
}

// The order of the tests matters. Loading hides every other state, and a live source is tested
// before sources in general, since testing hasSources first would take the more specific case away
// from it.
TvEmptyTexts emptyStateTexts(bool loading, bool hasSources, bool hasLiveSource)
{
    if (loading)
        return {QStringLiteral("Loading Velmorane"), QStringLiteral("Fetching your synced providers and channels.")};
    if (hasLiveSource)
        return {QStringLiteral("Preparing Live TV"),
                QStringLiteral("Your live provider is saved, but no channel rows are ready yet.")};
    if (hasSources)
        return {QStringLiteral("No playable rows yet"),
                QStringLiteral("Open settings to refresh sync or manage your providers.")};
    return {QStringLiteral("Sign in to Velmorane"), QStringLiteral("Pair this TV or open settings to connect your account.")};
}

// Title, text and action are chosen separately. When an update is available but an error is set,
// the title still says it is ready, the text shows the error and the action reads "Update now".
TvUpdateBannerTexts updateBannerTexts(const UpdateState &state)
{
    TvUpdateBannerTexts texts;
    texts.shown = state.available || state.error;
    if (!texts.shown)
        return texts;
    texts.downloading = state.progress.has_value();
    // Rounds to the nearest whole percent: a progress of 0.456 gives 46.
    texts.percent = texts.downloading ? int(std::lround(*state.progress * 100.0)) : 0;
    if (state.available)
        texts.title = QStringLiteral("Velmorane ") + state.available->versionName + QStringLiteral(" build ")
                      + QString::number(state.available->buildNumber) + QStringLiteral(" is ready");
    else
        texts.title = QStringLiteral("Update failed");
    // A running download takes precedence over an error, and an error over the release notes. The
    // error text passes through redact() before it can reach the screen.
    if (texts.downloading)
        texts.text = QStringLiteral("Downloading update... ") + QString::number(texts.percent) + u'%';
    else if (state.error)
        texts.text = redact(*state.error);
    else if (state.available && state.available->notes && !state.available->notes->isEmpty())
        texts.text = *state.available->notes;
    else
        texts.text = QStringLiteral("Install now, or dismiss and keep watching.");
    // During a download the label keeps its default and "later" is disabled, so the texts offer no
    // action until progress is cleared.
    if (!texts.downloading)
        texts.actionLabel = state.available ? QStringLiteral("Update now") : QStringLiteral("Retry");
    texts.laterEnabled = !texts.downloading;
    return texts;
}

}  // namespace velmora
