/*
 * Runs the films and series pages from one template, with Kind supplying what differs between
 * them. Provider callbacks store their latest values in m_lists and then ask for a refresh. A full
 * refresh applies the rating cap, then the chosen source, prepares the titles and rebuilds the
 * rails and the grid; search and sort redo the grid alone. Grid rows are indexes into the prepared
 * titles, and a cached tile list runs parallel to them. build() must follow construction, as it
 * creates the sections before it starts the watches that fill them.
 */
#include "ui/screens/library/library_page.h"

#include "data/library/continue_watching.h"
#include "data/library/hidden_continue_notifier.h"
#include "data/playback/playback_notifier.h"
#include "data/tmdb/tmdb_repo.h"
#include "ui/models/loader_image_source.h"
#include "ui/screens/library/bucket_rails.h"
#include "ui/screens/library/latest_list.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/library_page_kinds.h"
#include "ui/screens/library/page_column.h"
#include "ui/screens/library/page_posters.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/screens/library/title_grid_section.h"
#include "ui/screens/library/tmdb_poster.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kRecentlyWatchedLimit = 20;
// Posters looked up ahead of the screen.
constexpr int kPosterPrefetchLimit = 60;

// Without a chosen source everything passes, even an item that has no provider; with one chosen,
// such an item is dropped.
bool ofContinueSource(const ContinueItem &item, const std::optional<QString> &source)
{
    return !source || (item.provider && item.provider->id == *source);
}

}  // namespace

template <typename Item>
LibraryPage<Item>::LibraryPage(ProviderContainer &container, QWidget *parent, ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
{
    const LibraryPageTexts texts = Kind::texts();
    setObjectName(texts.objectName);
    m_posters = pagePosters(container, images, m_ownImages, this);
    QVBoxLayout *layout = pageColumn(this);
    m_frame = new LibraryFrame(texts.frame,
                               {.onSource = [this](const std::optional<QString> &id) { m_source = id; refreshLibrary(); },
                                .onSearch =
                                    [this](const QString &text) {
                                        m_filter.search = text;
                                        refreshGrid();
                                        // Clearing the field leaves the scroll position alone; it
                                        // moves to the grid when there is text to match.
                                        if (!text.isEmpty())
                                            revealGrid();
                                    },
                                .onSort = [this](LibrarySort sort) { m_filter.sort = sort; refreshGrid(); }},
                               this);
    m_body = m_frame->body();
    layout->addWidget(m_frame);
    QLineEdit *search = m_body->searchField();
    connect(search, &QLineEdit::returnPressed, this, [this] { focusFirstResult(); });
    search->installEventFilter(this);
}

// Defined here, where bucket_rails.h is included, because destroying the unique_ptr to BucketRails
// needs the complete type.
template <typename Item>
LibraryPage<Item>::~LibraryPage() = default;

template <typename Item>
void LibraryPage<Item>::build()
{
    // The watch callbacks write to the rails and the grid, so these have to exist before the first
    // watch is set.
    buildSections();
    watchProviders();
}

template <typename Item>
PosterRail *LibraryPage<Item>::addTitleRail(const QString &title, std::function<void()> onHeaderTap)
{
    // The rail becomes a child of the column but not yet a section; the caller has to place it in
    // the layout.
    auto *rail = new PosterRail(title, m_posters, std::move(onHeaderTap), m_body->column());
    connect(rail, &PosterRail::tileChosen, this, [this, rail](int row) {
        // The entries are looked up at the tap, so a rail refilled since then opens its current
        // title. An unknown rail yields an empty list, and the range check then opens nothing.
        const Entries entries = m_railEntries.value(rail);
        if (row >= 0 && row < entries.size())
            openTitle(this, entries[row]);
    });
    return rail;
}

template <typename Item>
void LibraryPage<Item>::buildSections()
{
    // Stays empty for a kind without the unwatched chip.
    std::function<void(bool)> onUnwatched;
    if constexpr (Kind::unwatchedChip)
        onUnwatched = [this](bool on) { m_filter.unwatchedOnly = on; refreshGrid(); };
    // Genre, year and favorites also affect the rails, so they refresh the whole library, whereas
    // the unwatched switch redoes just the grid.
    m_filterBar = new FilterBar({.onGenre = [this](const auto &genre) { m_filter.genre = genre; refreshLibrary(); },
                                 .onYear = [this](const auto &year) { m_filter.year = year; refreshLibrary(); },
                                 .onUnwatched = std::move(onUnwatched),
                                 .onFavorites = [this](bool on) { m_filter.favoritesOnly = on; refreshLibrary(); },
                                 .onShuffle = [this] { shuffle(); }},
                                m_body->column());
    // The order of the addSection calls is the order on the page, so moving one moves its section.
    m_body->addSection(m_filterBar);
    m_continue = new ContinueRail(m_posters, [this](const ContinueItem &item) { openContinue(item); },
                                  [this](const ContinueItem &item) { removeContinue(item); }, m_body->column());
    m_body->addSection(m_continue);
    m_recentlyAdded = addTitleRail(QStringLiteral("Recently added"));
    m_recentlyWatched = addTitleRail(QStringLiteral("Recently watched"));
    m_body->addSection(m_recentlyAdded);
    m_body->addSection(m_recentlyWatched);
    addRailsBeforeFavorites();
    m_favorites = addTitleRail(QStringLiteral("Favorites"));
    m_body->addSection(m_favorites);
    addRailsAfterFavorites();
    const LibraryPageTexts texts = Kind::texts();
    m_allHeader = new RailHeader(texts.allHeading, {}, m_body->column());
    m_body->addSection(m_allHeader);
    // Gets the heading as an argument, so the heading must be made first. Rails it creates come
    // from addTitleRail and open titles through m_railEntries like the fixed ones.
    m_bucketRails = std::make_unique<BucketRails>(m_body, m_allHeader, [this](const QString &title, std::function<void()> onHeaderTap) {
        return addTitleRail(title, std::move(onHeaderTap));
    });
    m_grid = new PosterGrid(m_posters, m_body->column());
    connect(m_grid, &TileGridView::tileActivated, this, [this](const QModelIndex &index) {
        openGridRow(index.row());
    });
    m_body->addSection(m_grid);
    m_gridEmpty = new QLabel(texts.noneMatch, m_body->column());
    m_gridEmpty->setObjectName(QStringLiteral("libraryGridEmpty"));
    // Takes the grid's place when no title matches; refreshGrid shows one of the two.
    m_gridEmpty->hide();
    m_body->addSection(m_gridEmpty);
}

template <typename Item>
void LibraryPage<Item>::watchProviders()
{
    m_watch(ratingCapProvider, [this](const RatingCap &cap) {
        m_lists.cap = cap;
        refreshLibrary();
    });
    m_watch(catalogue::favoritesProvider, [this](const catalogue::FavoriteOverrides &favorites) {
        m_lists.favorites = favorites;
        refreshLibrary();
    });
    m_watch(continueWatchingProvider, [this](const AsyncValue<ContinueItems> &state) {
        // Keeps the previous list when the new state carries no value, so a reload does not empty
        // the rail.
        keepLatest(m_lists.continueItems, state);
        refreshFixedRails();
    });
    m_watch(Kind::recentlyAdded, [this](const AsyncValue<Entries> &state) {
        keepLatest(m_lists.recentlyAdded, state);
        refreshFixedRails();
    });
    m_watch(Kind::recentlyWatched(kRecentlyWatchedLimit), [this](const AsyncValue<Entries> &state) {
        keepLatest(m_lists.recentlyWatched, state);
        refreshFixedRails();
    });
    watchOwnProviders();
    m_watch(catalogueProgressProvider, [this](const CatalogueProgress &progress) {
        m_frame->setLoadingProgress(progress.of(Kind::catalogueList));
    });
    m_watch(Kind::failedSources, [this](const AsyncValue<QStringList> &state) {
        // A state without a value leaves the last known failures in place. The view is chosen
        // again in either case, since failures decide what an empty catalogue shows.
        if (const QStringList *failures = state.valueOrNull())
            m_lists.failedSources = *failures;
        showCatalogue();
    });
    m_watch(Kind::allTitles, [this](const AsyncValue<Entries> &state) {
        // Status and error words are taken from every state, but the titles are replaced just when
        // there is a value, so a reload keeps the old ones on screen.
        m_lists.catalogueStatus = state.status();
        const QString item = std::is_same_v<Item, VodItem> ? QStringLiteral("the film library")
                                                           : QStringLiteral("the series library");
        m_lists.catalogueError = state.errorWords({.item = item, .server = {}});
        if (const Entries *titles = state.valueOrNull())
            m_lists.catalogue = *titles;
        showCatalogue();
    });
}

template <typename Item>
void LibraryPage<Item>::showCatalogue()
{
    // The skeleton is for a first load. If 300 titles are already held, a reload falls through and
    // the library stays visible.
    if (m_lists.catalogueStatus == AsyncStatus::Loading && m_lists.catalogue.isEmpty()) {
        m_frame->showSkeleton();
        return;
    }
    // An error wins over titles kept from before: the failure is shown even if the catalogue is
    // not empty.
    if (m_lists.catalogueStatus == AsyncStatus::Error) {
        m_frame->showFailure(m_lists.catalogueError);
        return;
    }
    refreshLibrary();
}

template <typename Item>
void LibraryPage<Item>::refreshLibrary()
{
    // Repeats the checks of showCatalogue because the cap, favorites, source and filter callbacks
    // come here directly. They may run before the titles arrive or after a failure, and must leave
    // that view as it is.
    if (m_lists.catalogueStatus == AsyncStatus::Loading && m_lists.catalogue.isEmpty())
        return;
    if (m_lists.catalogueStatus == AsyncStatus::Error)
        return;
    const Entries base = m_lists.cap.keep(m_lists.catalogue);
    // Sources are drawn from the capped titles but before the source filter, so choosing one
    // source does not remove the others from the selector.
    m_lists.sources = sourcesOf(base);
    if (m_lists.sources.isEmpty()) {
        // A server that refused or failed is no reason to ask for a server to be added.
        if (!m_lists.failedSources.isEmpty() && m_lists.catalogue.isEmpty())
            m_frame->showSourceFailures(m_lists.failedSources);
        else
            m_frame->showEmpty();
        return;
    }
    // Must come before the refreshes below, as the fixed rails and the grid return at once unless
    // the library is the view shown.
    m_frame->showLibrary(m_lists.sources, m_source);
    m_titles = ofSource(base, m_source);
    m_prepared = PreparedLibrary<Item>(m_titles);
    m_genreOptions = genreOptions(m_titles);
    m_yearOptions = yearOptions(m_titles);
    prefetchOnce();
    // One tile for each prepared entry, in the same order, so index i names the same title in both
    // lists. A search can then pick tiles by index without making them again.
    m_gridTiles.clear();
    m_gridTiles.reserve(m_titles.size());
    for (const Entry &entry : m_prepared.entries())
        m_gridTiles.append(Kind::gridTile(entry));
    refreshFixedRails();
    refreshBucketRails();
    refreshGrid();
}

template <typename Item>
typename LibraryPage<Item>::Entries LibraryPage<Item>::gridEntries() const
{
    Entries entries;
    entries.reserve(gridCount());
    // Follows m_gridRows, so the result has the order and the filtering of the grid on screen.
    for (const qsizetype i : m_gridRows)
        entries.append(m_prepared.entries()[i]);
    return entries;
}

template <typename Item>
void LibraryPage<Item>::refreshGrid()
{
    if (!m_frame->showsLibrary())
        return;
    // Holds indexes in display order. With rows 4, 0, 7 the second tile shows prepared entry 0,
    // and openGridRow goes back the same way.
    m_gridRows = filterIndexes(m_prepared, m_filter, m_lists.favorites);
    QList<Tile> tiles;
    tiles.reserve(qsizetype(m_gridRows.size()));
    for (const qsizetype i : m_gridRows)
        tiles.append(m_gridTiles[i]);
    m_grid->setTiles(std::move(tiles));
    const bool any = !m_gridRows.empty();
    m_grid->setVisible(any);
    m_gridEmpty->setVisible(!any);
    // Counts the titles that passed the filter, not the whole library.
    m_body->setCount(QString::number(m_gridRows.size()));
    const FilterBarValues bar{.genres = m_genreOptions,
                              .years = m_yearOptions,
                              .genre = m_filter.genre,
                              .year = m_filter.year,
                              .unwatchedOnly = m_filter.unwatchedOnly,
                              .showUnwatched = Kind::unwatchedChip,
                              .favoritesOnly = m_filter.favoritesOnly,
                              .showShuffle = any};
    // A key press changes at most the "Shuffle" button: the drop-downs are not filled again.
    if (bar != m_barValues) {
        m_filterBar->setValues(bar);
        m_barValues = bar;
    }
}

template <typename Item>
void LibraryPage<Item>::revealGrid()
{
    // The search field works from construction on, so text can arrive before build() has made the
    // heading.
    if (!m_allHeader || !m_frame->showsLibrary())
        return;
    // The column's geometry follows the new grid only once its layout has run.
    m_body->column()->layout()->activate();
    QScrollArea *scroll = m_body->scrollArea();
    // The position is measured inside the scrolled column, so it does not depend on the current
    // scroll offset: a heading 1240 pixels down gives the value 1240. The scroll bar limits it to
    // its own range.
    scroll->verticalScrollBar()->setValue(m_allHeader->mapTo(scroll->widget(), QPoint(0, 0)).y());
}

template <typename Item>
bool LibraryPage<Item>::eventFilter(QObject *watched, QEvent *event)
{
    // Down in the search field moves into the results, and returning true keeps the key from the
    // field. With no results the key is handled as usual.
    if (watched == m_body->searchField() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && !m_gridRows.empty()) {
        focusFirstResult();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

template <typename Item>
void LibraryPage<Item>::focusFirstResult()
{
    // Return in the search field comes here unchecked, possibly before build() or with no matches,
    // so the tests are made here.
    if (!m_grid || m_gridRows.empty() || !m_grid->model())
        return;
    revealGrid();
    m_grid->setFocus(Qt::ShortcutFocusReason);
    m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
}

template <typename Item>
void LibraryPage<Item>::setTitleRail(PosterRail *rail, const Entries &entries)
{
    // Entries and tiles are set together from one list, because a tapped tile's row is used as an
    // index into the stored entries.
    m_railEntries.insert(rail, entries);
    QList<Tile> tiles;
    tiles.reserve(entries.size());
    for (const Entry &entry : entries)
        tiles.append(Kind::railTile(entry));
    rail->setTiles(std::move(tiles));
}

template <typename Item>
void LibraryPage<Item>::refreshFixedRails()
{
    // Nothing is lost by returning: the lists are already in m_lists, and refreshLibrary calls
    // this again once the library is shown.
    if (!m_frame->showsLibrary())
        return;
    const RatingCap &cap = m_lists.cap;
    ContinueItems continued;
    // A list that has not arrived counts as empty. The cap is applied first, then the items are
    // narrowed to this page's kind and the chosen source.
    for (const ContinueItem &item : cap.keep(m_lists.continueItems.value_or(ContinueItems())))
        if (item.kind == Kind::continueKind && ofContinueSource(item, m_source))
            continued.append(item);
    m_continue->setEntries(continued);
    // The rail takes autofocus just when there is nothing to continue, so the two do not compete
    // for it.
    m_recentlyAdded->setAutofocus(continued.isEmpty());
    setTitleRail(m_recentlyAdded, ofSource(cap.keep(m_lists.recentlyAdded.value_or(Entries())), m_source));
    setTitleRail(m_recentlyWatched, cap.keep(m_lists.recentlyWatched.value_or(Entries())));
    // Emptied while the favorites filter is on, as the grid then lists the favorites itself.
    // m_titles has already passed the cap and the source.
    setTitleRail(m_favorites, m_filter.favoritesOnly ? Entries() : firstFavorites(m_titles, m_lists.favorites));
    refreshOwnRails();
}

template <typename Item>
void LibraryPage<Item>::refreshBucketRails()
{
    const QList<LibraryBucketRail<Item>> buckets = bucketRails(m_titles, m_filter);
    QList<BucketRails::Head> heads;
    for (const LibraryBucketRail<Item> &bucket : buckets)
        heads.append({bucket.kind, bucket.title});
    // setHeads reports the rails it dropped. Their entries go too, so the map keeps no pointer to
    // a rail no longer in use.
    for (PosterRail *gone : m_bucketRails->setHeads(heads))
        m_railEntries.remove(gone);
    // Relies on rails() having the order of the heads, which were built from the buckets one for
    // one.
    for (qsizetype i = 0; i < buckets.size(); ++i)
        setTitleRail(m_bucketRails->rails()[i], buckets[i].entries);
}

template <typename Item>
void LibraryPage<Item>::prefetchOnce()
{
    // exchange returns the old flag, so the first call goes on and later ones stop here. The flag
    // is set even if that call finds nothing to look up.
    if (std::exchange(m_prefetched, true))
        return;
    QList<TmdbQuery> queries;
    // Takes the first 60 titles and then skips those with a poster: if 45 of them have one, 15
    // queries are sent.
    for (const Entry &entry : m_titles.mid(0, kPosterPrefetchLimit))
        if (!entry.item.poster || entry.item.poster->isEmpty())
            queries.append(Kind::posterQuery(entry.item));
    if (queries.isEmpty())
        return;
    if (const std::shared_ptr<TmdbRepo> repo = m_watch.value(tmdbRepoProvider))
        m_watch.runQuietly(repo->prefetch(std::move(queries)));
}

template <typename Item>
void LibraryPage<Item>::openGridRow(qsizetype row)
{
    // The row counts the filtered grid, so it goes through m_gridRows to reach the title. Clicks
    // and shuffle both end here, and a row out of range is ignored.
    if (row >= 0 && row < gridCount())
        openTitle(this, m_prepared.entries()[m_gridRows[size_t(row)]]);
}

template <typename Item>
void LibraryPage<Item>::openContinue(const ContinueItem &item)
{
    // An item that no longer leads to a title is ignored.
    if (const std::optional<Entry> title = Kind::continueTitle(item))
        openTitle(this, *title);
}

template <typename Item>
void LibraryPage<Item>::removeContinue(const ContinueItem &item)
{
    // Not awaited: the list is fetched again at once, as the two stores catch up.
    if (const std::optional<QString> key = Kind::resumeKey(item))
        m_watch.runQuietly(m_watch.notifier(playbackProvider)->clear(*key));
    m_watch.runQuietly(m_watch.notifier(hiddenContinueProvider)->hide(item.key()));
    m_watch.container().invalidate(continueWatchingProvider);
}

template <typename Item>
void LibraryPage<Item>::shuffle()
{
    // Also guards the draw below, which needs at least one row: with 5 rows, bounded(5) gives 0 to
    // 4. The pick respects the current search and filters.
    if (m_gridRows.empty())
        return;
    QRandomGenerator random(QRandomGenerator::system()->generate());
    openGridRow(random.bounded(int(m_gridRows.size())));
}

// The template's bodies are in this source file, so other files can link against just these two
// types; another item type needs its own line here.
template class LibraryPage<VodItem>;
template class LibraryPage<SeriesItem>;

}  // namespace velmora
