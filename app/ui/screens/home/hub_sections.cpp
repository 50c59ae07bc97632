/*
 * Builds the hub's column of sections once, then keeps it fed from the providers. Each watch
 * callback stores its value in the shared m_lists and ends in rebuild(), which refills every
 * section; recents and sources pass through followLineups() first, because channel ids can only be
 * resolved against loaded line-ups. Taps come back as row numbers and are looked up in m_targets,
 * while a held continue tile leads through m_continueShown to a question and a removal. Sections
 * must be built before the providers are watched, since rebuild() writes to their widgets.
 */
#include "ui/screens/home/hub_sections.h"

#include "ui/screens/home/hub_sections_lists.h"

#include "data/favorites/recents_notifier.h"
#include "data/library/hidden_continue_notifier.h"
#include "data/library/recommendations.h"
#include "data/live/visible_channels.h"
#include "data/sources/providers_notifier.h"
#include "platform/images/image_loader.h"
#include "ui/models/loader_image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/home/ai_cards.h"
#include "ui/screens/home/hero_carousel.h"
#include "ui/screens/home/hub_delegates.h"
#include "ui/screens/home/hub_navigation.h"
#include "ui/screens/home/hub_rail.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/screens/library/poster_tile.h"
#include "ui/screens/library/tmdb_poster.h"
#include "ui/theme/hub_look.h"
#include "ui/theme/poster_look.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/skeleton.h"

#include <QVBoxLayout>

namespace velmora {

using namespace hub_look;
using namespace tokens;

namespace {

// The data change stands even when the hub is gone by the time the answer comes.
QCoro::Task<> askAndHide(QPointer<HubSections> self, ProviderContainer &container, ContinueItem item)
{
    // The widget is needed only for the question; what follows uses the container and the
    // coroutine's own copy of the item.
    const bool remove = co_await askRemoveFromContinue(self, item);
    if (!remove)
        co_return;
    // Waits until the key is hidden before the list is invalidated, so that the list worked out
    // anew can already leave the item out.
    co_await container.notifier(hiddenContinueProvider)->hide(item.key());
    container.invalidate(continueWatchingProvider);
}

}  // namespace

HubSections::HubSections(ProviderContainer &container, QWidget *parent, ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
    , m_lists(std::make_unique<Lists>())
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("hubSections"));
    // A source passed in stays the caller's and must outlive the sections; only the fallback made
    // here is owned.
    if (!images) {
        m_ownImages = std::make_unique<LoaderImageSource>(container.read(imageLoaderProvider));
        images = m_ownImages.get();
    }
    // Must exist before buildSections(), which hands it to every poster delegate.
    m_posters = new TmdbPoster(container, images, this);
    m_column->setContentsMargins(0, space3, 0, 0);
    m_column->setSpacing(space6);
    buildSections(images);
    watchProviders();
}

// Defined here, where Lists is a complete type, as the unique_ptr needs in order to delete it.
HubSections::~HubSections() = default;

// Appends a rail to the column. The order of these calls is both the order on screen and the child
// order HubRail walks for Up and Down, so moving a call moves both.
HubRail *HubSections::addRail(const QString &title, QStyledItemDelegate *delegate, int height)
{
    auto *rail = new HubRail(title, delegate, height, this);
    connect(rail, &HubRail::tileChosen, this, [this, rail](int row) {
        // Looked up at tap time, so a rebuild needs no reconnecting, and copied, so the target
        // stays valid even if opening it replaces the rail's entry. A rail without an entry yields
        // an empty list and the tap does nothing.
        const QList<HubTarget> targets = m_targets.value(rail);
        if (row >= 0 && row < targets.size())
            openHubTarget(this, targets[row]);
    });
    m_column->addWidget(rail);
    return rail;
}

HubRail *HubSections::addPosterRail(const QString &title)
{
    HubRail *rail = addRail(title, new PosterTile(posterTileWidth, m_posters), posterRailHeight);
    // The poster card draws its ring and glow outside its edge: the list's spacing, which it also keeps
    // before the first card and above the row, is their room.
    rail->view()->setSpacing(focusRoom);
    // Replaces the height given to addRail(): focusRoom is added above and below, and railGap is
    // taken off again.
    rail->view()->setFixedHeight(posterRailHeight + 2 * focusRoom - poster_look::railGap);
    return rail;
}

// Adds the sections from top to bottom. Each skeleton goes in directly before the section it
// stands for, so swapping one for the other happens in the same place on the page.
void HubSections::buildSections(ImageSource *images)
{
    m_heroSkeleton = new SkeletonHero(this);
    m_column->addWidget(m_heroSkeleton);
    m_hero = new HeroCarousel(m_watch.container(), images, this);
    m_column->addWidget(m_hero);
    m_mediaLook = new MediaTileDelegate(images);
    m_media = addRail(QStringLiteral("My Media"), m_mediaLook, mediaRailHeight);
    // The tile keeps room for its ring but not for its growth, and the row scrolls sideways under a bar of
    // its own: the spacing makes up the glow's room and the row is as tall as tile, room and bar.
    m_media->view()->setSpacing(focusRoom - hubTileMargin());
    m_media->view()->setFixedHeight(mediaTileHeight + 2 * focusRoom + scrollBarThickness);
    // This rail never gets an entry in m_targets, so the handler from addRail() stays idle and
    // this one alone acts on the tap.
    connect(m_media, &HubRail::tileChosen, this, &HubSections::openShortcut);
    m_recentChannels = addRail(QStringLiteral("Recent channels"), new RecentChannelDelegate(images), channelRailHeight);
    m_tonight = new AiTonightCard(m_watch.container(), this);
    m_column->addWidget(m_tonight);
    m_continueSkeleton = new HubRailSkeleton(QStringLiteral("Continue Watching"), continueTileWidth, this);
    m_column->addWidget(m_continueSkeleton);
    m_continue = addRail(QStringLiteral("Continue Watching"), new ContinueTileDelegate(images), continueRailHeight);
    m_continue->setSeeAll([this] {
        if (Router *router = Router::of(this))
            router->push(routes::continueWatching);
    });
    // Rows are looked up in the list the tiles were made from, after the cap and the
    // one-per-series rule, not in the provider's longer list.
    connect(m_continue, &HubRail::tileHeld, this, [this](int row) {
        if (row >= 0 && row < m_continueShown.size())
            confirmRemove(m_continueShown[row]);
    });
    m_picks = addPosterRail(QStringLiteral("Picked for you"));
    m_recommended = addPosterRail(QStringLiteral("Recommended for you"));
    m_latestMoviesSkeleton = new HubRailSkeleton(QStringLiteral("Latest Movies"), posterTileWidth, this);
    m_column->addWidget(m_latestMoviesSkeleton);
    m_latestMovies = addPosterRail(QStringLiteral("Latest Movies"));
    // Made without a parent; setBlurb() gives it one, and with it an owner.
    m_blurb = new AiBlurb(m_watch.container());
    m_latestMovies->setBlurb(m_blurb);
    m_latestSeriesSkeleton = new HubRailSkeleton(QStringLiteral("Latest Series"), posterTileWidth, this);
    m_column->addWidget(m_latestSeriesSkeleton);
    m_latestSeries = addPosterRail(QStringLiteral("Latest Series"));
    for (HubRail *rail : {m_recommended, m_latestMovies}) {
        rail->setSeeAll([this] {
            if (Router *router = Router::of(this))
                router->push(routes::movies);
        });
    }
    m_latestSeries->setSeeAll([this] {
        if (Router *router = Router::of(this))
            router->push(routes::series);
    });
    // Left untitled and, having no tiles, hidden until showGenres() finds a genre for them.
    for (qsizetype i = 0; i < kGenreRails; ++i)
        m_genreRails << addPosterRail(QString());
}

// Connects each provider to its slot in m_lists. The callbacks hold a reference to that object, so
// m_lists must not be replaced while the watches live.
void HubSections::watchProviders()
{
    Lists &lists = *m_lists;
    m_watch(ratingCapProvider, [this, &lists](const RatingCap &cap) {
        lists.cap = cap;
        rebuild();
    });
    m_watch(continueWatchingProvider, [this, &lists](const AsyncValue<ContinueItems> &items) {
        lists.watching.take(items);
        rebuild();
    });
    m_watch(recentlyAddedMoviesProvider, [this, &lists](const AsyncValue<MovieEntries> &films) {
        lists.films.take(films);
        rebuild();
    });
    m_watch(recentlyAddedSeriesProvider, [this, &lists](const AsyncValue<SeriesEntries> &series) {
        lists.series.take(series);
        rebuild();
    });
    m_watch(recommendedMoviesProvider, [this, &lists](const AsyncValue<MovieEntries> &films) {
        lists.recommended.take(films);
        rebuild();
    });
    m_watch(recentsProvider, [this, &lists](const AsyncValue<QStringList> &ids) {
        lists.recents.take(ids);
        followLineups();
    });
    m_watch(providersProvider, [this, &lists](const AsyncValue<SourceList> &sources) {
        // Without a value, as while loading or after a failure, the last known sources stay, so
        // their line-ups are not dropped.
        if (const SourceList *value = sources.valueOrNull())
            lists.sources = *value;
        followLineups();
    });
}

// Matches the line-up watches to the current sources: unchanged ones are carried over, new or
// changed ones are started, and the rest end. Every path finishes in rebuild(), so callers need
// not call it.
void HubSections::followLineups()
{
    Lists &lists = *m_lists;
    // Line-ups load only for a profile that has recent channels to find in them.
    if (lists.recents.orEmpty().isEmpty())
        return rebuild();
    // A local copy, so the loop does not depend on lists.sources staying untouched while watches
    // are started.
    const SourceList sources = lists.sources;
    lists.liveSources.clear();
    std::map<QString, std::unique_ptr<Watch>> kept;
    for (const IptvProviderPtr &source : sources) {
        if (!source || (source->kind != ProviderKind::xtream && source->kind != ProviderKind::m3u))
            continue;
        lists.liveSources << source->id;
        // The id alone is not enough: a source that was edited but kept its id no longer equals
        // the one its watch was made for, and gets a new watch.
        if (auto found = m_lineupWatches.find(source->id); found != m_lineupWatches.end() && lists.lineupSources.value(source->id) == source) {
            kept[source->id] = std::move(found->second);
            continue;
        }
        auto watch = std::make_unique<Watch>(m_watch.container());
        lists.lineupSources[source->id] = source;
        const QString id = source->id;
        // The index is made once per line-up value; rebuilds only look ids up in it.
        (*watch)(visibleChannelsProvider(source), [this, &lists, id](const AsyncValue<LineUp> &channels) {
            // Without a value the previous index stays, so the rail keeps its channels during a
            // reload.
            if (const LineUp *value = channels.valueOrNull()) {
                lists.lineups[id] = indexLineup(*value);
                rebuild();
            }
        });
        kept[id] = std::move(watch);
    }
    // Drops the indexes of sources that are gone. erase() returns the next position, so the loop
    // must not step on after it. A source with a new watch keeps its old index until the new
    // line-up arrives.
    for (auto it = lists.lineups.begin(); it != lists.lineups.end();)
        it = kept.count(it.key()) ? std::next(it) : lists.lineups.erase(it);
    // Watches not moved into kept are destroyed by this assignment, which ends them for removed
    // and replaced sources.
    m_lineupWatches = std::move(kept);
    rebuild();
}

void HubSections::setTargets(HubRail *rail, QList<HubTarget> targets)
{
    m_targets.insert(rail, std::move(targets));
}

QList<HubRail *> HubSections::rails() const
{
    QList<HubRail *> all{m_media, m_recentChannels, m_continue, m_picks, m_recommended, m_latestMovies, m_latestSeries};
    return all + m_genreRails;
}

// Asks isHidden() rather than isVisible(), so the answer is right even while the page itself is
// not on screen.
QList<HubRail *> HubSections::shownRails() const
{
    QList<HubRail *> shown;
    for (HubRail *rail : rails())
        if (!rail->isHidden())
            shown << rail;
    return shown;
}

QList<HubRailSkeleton *> HubSections::shownSkeletons() const
{
    QList<HubRailSkeleton *> shown;
    for (HubRailSkeleton *skeleton : {m_continueSkeleton, m_latestMoviesSkeleton, m_latestSeriesSkeleton})
        if (!skeleton->isHidden())
            shown << skeleton;
    return shown;
}

TileGridView *HubSections::myMediaView() const
{
    return m_media->view();
}

// The item may be a reference into m_continueShown, which a rebuild can replace while the question
// is open; askAndHide() takes it by value, so the key remains good.
void HubSections::confirmRemove(const ContinueItem &item)
{
    m_watch.runQuietly(askAndHide(this, m_watch.container(), item));
}

}  // namespace velmora
