// What each hub section shows for the lists at hand; HubSections calls rebuild() on every change.

#include "ui/screens/home/hub_sections.h"

#include "ui/screens/home/hub_sections_lists.h"

#include "platform/clock.h"
#include "platform/services.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/home/ai_cards.h"
#include "ui/screens/home/hero_carousel.h"
#include "ui/screens/home/hub_delegates.h"
#include "ui/screens/home/hub_rail.h"
#include "ui/screens/library/poster_tile.h"
#include "ui/widgets/skeleton.h"

namespace velmora {

namespace {

// One fixed tile of "My Media". Its position in the table below is also its row number and its
// index into hub_look::mediaColours, so the two must grow and be reordered together.
struct HubShortcut
{
    const char *label;
    LineGlyph glyph;
    const PlainRoute *route;
};

const HubShortcut kHubShortcuts[] = {{"Live TV", LineGlyph::television, &routes::live},
                                    {"Movies", LineGlyph::film, &routes::movies},
                                    {"TV Shows", LineGlyph::television, &routes::series},
                                    {"Tonight", LineGlyph::night, &routes::tonight},
                                    {"Downloads", LineGlyph::download, &routes::downloads},
                                    {"History", LineGlyph::history, &routes::history}};

Tile hubPoster(const QString &id, const QString &title, const std::optional<QString> &poster,
              const std::optional<QString> &subtitle, TmdbKind kind)
{
    return posterTile({.id = id, .title = title, .subtitle = subtitle, .posterUrl = poster, .kind = kind});
}

Tile hubFilmTile(const MovieEntry &film)
{
    return hubPoster(film.item.id, film.item.title, film.item.poster, film.item.year, TmdbKind::movie);
}

// The year is cut to its first four characters, so "2008-2013" reads "2008" under the poster.
Tile hubSeriesTile(const SeriesEntry &series)
{
    return hubPoster(series.item.id, series.item.title, series.item.poster, shortYear(series.item.year), TmdbKind::tv);
}

Tile hubContinueTile(const ContinueItem &item)
{
    Tile tile;
    // The same key that removal later hides the item by.
    tile.id = item.key();
    tile.title = item.title;
    tile.subtitle = item.subtitle.value_or(QString());
    // An absent or empty address leaves the tile's image at its default instead of building a URL
    // from nothing.
    if (item.image && !item.image->isEmpty())
        tile.image = QUrl(*item.image);
    // Keeps the bar within its track: 1.2 is drawn as 1.0 and -0.1 as 0.
    tile.progress = std::clamp(item.progress, 0.0, 1.0);
    return tile;
}

Tile hubChannelTile(const Channel &channel)
{
    Tile tile;
    tile.id = channel.id;
    tile.title = channel.name;
    if (channel.logo && !channel.logo->isEmpty())
        tile.image = QUrl(*channel.logo);
    return tile;
}

}  // namespace

// Refills every section from m_lists, whichever list changed. It can run while some lists are
// still on their way, since they are read through orEmpty() and each section copes with having
// nothing to show.
void HubSections::rebuild()
{
    showHero();
    showMyMedia();
    showRecentChannels();
    const Lists &lists = *m_lists;
    m_tonight->setInputs(tonightInputs(lists.watching.orEmpty(), lists.films.orEmpty(), lists.series.orEmpty(), lists.cap));
    showContinue();
    showPicks();
    showRecommended();
    showLatest();
    showGenres();
}

void HubSections::showHero()
{
    const Lists &lists = *m_lists;
    QList<HeroEntry> slides = hubHeroSlides(lists.watching.orEmpty(), lists.films.orEmpty(), lists.series.orEmpty(), lists.cap);
    const bool loading = lists.watching.waiting() || lists.films.waiting() || lists.series.waiting();
    // The placeholder shows only while there is nothing to slide and something may still come. If
    // films arrive first and give slides, it goes away although series are still loading; if all
    // three lists settle empty, it goes away too.
    m_heroSkeleton->setVisible(slides.isEmpty() && loading);
    m_hero->setSlides(std::move(slides));
}

void HubSections::showMyMedia()
{
    const Lists &lists = *m_lists;
    QList<Tile> tiles;
    QList<MediaTileLook> looks;
    for (qsizetype i = 0; i < qsizetype(std::size(kHubShortcuts)); ++i) {
        Tile tile;
        tile.id = QLatin1String(kHubShortcuts[i].route->path);
        tile.title = QLatin1String(kHubShortcuts[i].label);
        tiles << tile;
        QStringList posters;
        // Routes are told apart by address, which works because the table points at the route
        // objects themselves. Only these two shortcuts carry posters; the others keep an empty
        // list.
        if (kHubShortcuts[i].route == &routes::movies)
            posters = posterUrls(lists.films.orEmpty(), lists.cap);
        else if (kHubShortcuts[i].route == &routes::series)
            posters = posterUrls(lists.series.orEmpty(), lists.cap);
        looks << MediaTileLook{kHubShortcuts[i].glyph, hub_look::mediaColours[i], posters.mid(0, 4)};
    }
    // Only posters are compared, because glyph and colour are fixed by position. The size check
    // must come first: std::equal is given no end for the second list and would read past it when
    // that one is shorter, as before the first fill.
    if (looks.size() != m_mediaLook->looks().size()
        || !std::equal(looks.begin(), looks.end(), m_mediaLook->looks().begin(),
                       [](const MediaTileLook &a, const MediaTileLook &b) { return a.posters == b.posters; })) {
        m_mediaLook->setLooks(std::move(looks));
        // The looks live in the delegate, not in the model, so the view hears of no change and has
        // to be told to repaint.
        m_media->view()->viewport()->update();
    }
    m_media->setTiles(std::move(tiles));
}

void HubSections::openShortcut(int row)
{
    if (row < 0 || row >= qsizetype(std::size(kHubShortcuts)))
        return;
    if (Router *router = Router::of(this))
        router->push(*kHubShortcuts[row].route);
}

// Resolves the recent ids against the line-ups indexed so far; a source still loading is left out
// and joins on the rebuild its callback starts. Sources go in the order of liveSources, so when
// two hold the same id the earlier one supplies the channel.
void HubSections::showRecentChannels()
{
    const Lists &lists = *m_lists;
    QList<const LineupIndex *> lineups;
    for (const QString &id : lists.liveSources)
        if (const auto found = lists.lineups.constFind(id); found != lists.lineups.cend())
            lineups << &*found;
    const QList<Channel> channels = recentChannels(lists.recents.orEmpty(), lineups);
    QList<Tile> tiles;
    QList<HubTarget> targets;
    for (const Channel &channel : channels) {
        tiles << hubChannelTile(channel);
        // The channel itself becomes the target, so a tap plays it at once instead of opening a
        // page.
        targets << channel;
    }
    setTargets(m_recentChannels, std::move(targets));
    m_recentChannels->setTiles(std::move(tiles));
}

void HubSections::showContinue()
{
    const Lists &lists = *m_lists;
    m_continueSkeleton->setVisible(lists.watching.waiting());
    // The cap goes first: otherwise an episode above it could stand for its series and push out an
    // allowed one. The result is kept in row order because a held tile is looked up in it by row.
    m_continueShown = lists.watching.failed() ? ContinueItems() : onePerSeries(lists.cap.keep(lists.watching.orEmpty()));
    QList<Tile> tiles;
    QList<HubTarget> targets;
    for (const ContinueItem &item : m_continueShown) {
        tiles << hubContinueTile(item);
        targets << continuePage(item);
    }
    setTargets(m_continue, std::move(targets));
    m_continue->setTiles(std::move(tiles));
}

void HubSections::showPicks()
{
    const Lists &lists = *m_lists;
    // The local date, not the UTC one, picks the day's shuffle, so rebuilds within one day give
    // the same order for the same lists and cap.
    const QDate today = m_watch.value(clockProvider)->now().toLocalTime().date();
    QList<Tile> tiles;
    QList<HubTarget> targets;
    for (const ForYouPick &pick : pickedForYou(lists.films.orEmpty(), lists.series.orEmpty(), lists.cap, today)) {
        // A pick holds either a film or a series; without a film, the series is read unchecked.
        if (pick.film)
            tiles << hubPoster(pick.film->id, pick.film->title, pick.film->poster, pick.film->year, TmdbKind::movie);
        else
            tiles << hubPoster(pick.series->id, pick.series->title, pick.series->poster, pick.series->year, TmdbKind::tv);
        targets << pick.open();
    }
    setTargets(m_picks, std::move(targets));
    m_picks->setTiles(std::move(tiles));
}

void HubSections::showRecommended()
{
    const Lists &lists = *m_lists;
    // Stricter than the other rails: unless the status is Data the list counts as empty, so the
    // rail hides while loading or after a failure, even if an older value is at hand.
    const bool settled = lists.recommended.status == AsyncStatus::Data;
    const MovieEntries films = settled ? lists.cap.keep(lists.recommended.orEmpty()) : MovieEntries();
    QList<Tile> tiles;
    QList<HubTarget> targets;
    for (const MovieEntry &film : films) {
        tiles << hubFilmTile(film);
        targets << filmPage(film);
    }
    setTargets(m_recommended, std::move(targets));
    m_recommended->setTiles(std::move(tiles));
}

// Fills both "Latest" rails, each with its own skeleton, so one can show tiles while the other
// still waits. A failed list counts as empty and hides its rail.
void HubSections::showLatest()
{
    const Lists &lists = *m_lists;
    m_latestMoviesSkeleton->setVisible(lists.films.waiting());
    m_latestSeriesSkeleton->setVisible(lists.series.waiting());
    const MovieEntries films = lists.films.failed() ? MovieEntries() : lists.cap.keep(lists.films.orEmpty());
    const SeriesEntries series = lists.series.failed() ? SeriesEntries() : lists.cap.keep(lists.series.orEmpty());
    // The films are already within the cap; the cap is passed on for the continue items, which are
    // not.
    m_blurb->setInputs(velmora::latestMoviesBlurb(lists.watching.orEmpty(), films, lists.cap));
    QList<Tile> tiles;
    QList<HubTarget> targets;
    for (const MovieEntry &film : films) {
        tiles << hubFilmTile(film);
        targets << filmPage(film);
    }
    setTargets(m_latestMovies, std::move(targets));
    m_latestMovies->setTiles(std::move(tiles));
    // Moved-from lists are valid but of unspecified content, so they are cleared before the series
    // reuse them.
    tiles.clear();
    targets.clear();
    for (const SeriesEntry &show : series) {
        tiles << hubSeriesTile(show);
        targets << seriesPage(show);
    }
    setTargets(m_latestSeries, std::move(targets));
    m_latestSeries->setTiles(std::move(tiles));
}

// The rails are a fixed set made once and reused. With two genres found for three rails, the third
// gets empty lists and hides. Within a rail films come before series, and tiles and targets grow
// in step so that a row number means the same in both.
void HubSections::showGenres()
{
    const Lists &lists = *m_lists;
    const QList<GenreRailItems> genres = genreRails(lists.films.orEmpty(), lists.series.orEmpty(), lists.cap);
    for (qsizetype i = 0; i < m_genreRails.size(); ++i) {
        HubRail *rail = m_genreRails[i];
        QList<Tile> tiles;
        QList<HubTarget> targets;
        if (i < genres.size()) {
            rail->setTitle(genres[i].genre);
            for (const MovieEntry &film : genres[i].films) {
                tiles << hubFilmTile(film);
                targets << filmPage(film);
            }
            for (const SeriesEntry &show : genres[i].series) {
                tiles << hubSeriesTile(show);
                targets << seriesPage(show);
            }
        }
        setTargets(rail, std::move(targets));
        rail->setTiles(std::move(tiles));
    }
}

}  // namespace velmora
