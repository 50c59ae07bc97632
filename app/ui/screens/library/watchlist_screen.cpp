/*
 * Switches between a sign-in hint and the watchlist, depending on whether the account has a token.
 * With a token, a second watch brings the list, which is kept whole in m_entries and passed
 * through the rating cap by show() on its way to the grid. Rows reported by the grid therefore
 * index the grid's own filtered entries, and open() and remove() look them up there. A removal
 * runs as a coroutine that may outlive the page and ends by invalidating the list's provider.
 */
#include "ui/screens/library/watchlist_screen.h"

#include "data/library/plex_watchlist.h"
#include "data/library/rating_cap.h"
#include "data/servers/plex_account_notifier.h"
#include "data/servers/plex_client.h"
#include "data/servers/plex_discover.h"
#include "data/sources/providers_notifier.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/list_page.h"
#include "ui/screens/library/watchlist_grid.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/widgets/state_view.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Runs on when the page is gone: the list still reloads, only the snack bar needs the page.
QCoro::Task<> dropFromWatchlist(QPointer<PlexWatchlistScreen> page, QPointer<ProviderContainer> container,
                                  QString ratingKey, QString token, QString title)
{
    // The page and the container can both be destroyed during this wait, so each is held by a
    // QPointer and tested afterwards.
    const bool removed = co_await PlexDiscover::setWatchlist(false, std::move(ratingKey), std::move(token));
    if (page)
        showSnackBar(page, watchlistRemovalText(removed, title));
    // Done after a failed removal too, so the list is reloaded either way.
    if (container)
        container->invalidate(plexWatchlistProvider);
}

}  // namespace

QString watchlistRemovalText(bool removed, const QString &title)
{
    return removed ? QStringLiteral("Removed \"") + title + QStringLiteral("\".") : QStringLiteral("Failed to remove.");
}

PlexWatchlistScreen::PlexWatchlistScreen(ProviderContainer &container, QWidget *parent, ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
    , m_listWatch(container)
    , m_posters(container, images, this)
{
    setObjectName(QStringLiteral("watchlistScreen"));
    QVBoxLayout *layout = listPageColumn(this, QStringLiteral("Plex Watchlist"), QStringLiteral("watchlistRefresh"),
                                         [this] { refresh(); });
    m_body = new QStackedWidget(this);
    m_hint = new LibraryEmptyState(QStringLiteral("Sign in to your Plex account in Settings to see your Watchlist."), m_body);
    m_hint->setObjectName(QStringLiteral("watchlistHint"));
    m_content = new QStackedWidget;
    m_grid = new WatchlistGrid(m_posters.source(), m_content);
    connect(m_grid, &TileGridView::tileActivated, this, [this](const QModelIndex &index) { open(index.row()); });
    connect(m_grid, &WatchlistGrid::removeRequested, this, &PlexWatchlistScreen::remove);
    m_empty = new LibraryEmptyState(QStringLiteral("Watchlist is empty."), m_content);
    m_content->addWidget(m_grid);
    m_content->addWidget(m_empty);
    m_state = new StateView(m_content, StateView::Skeleton::Spinner, {}, m_body);
    m_state->setErrorPrefix(QStringLiteral("Error: "));
    m_state->setFailureSubject(
        {.item = QStringLiteral("your watchlist"), .server = PlexClient::services().accountServiceName});
    m_state->keepContentWhileReloading();
    m_body->addWidget(m_hint);
    m_body->addWidget(m_state);
    layout->addWidget(m_body, 1);

    // An account without a value, or one that is not signed in, is passed on as no token, which
    // leads to the hint.
    m_watch(plexAccountProvider, [this](const AsyncValue<PlexAccount> &account) {
        const PlexAccount *known = account.valueOrNull();
        showAccount(known && known->signedIn() ? known->token : std::nullopt);
    });
    // A new cap is applied to the list already held, with no reload; before the first list there
    // is nothing to filter.
    m_watch(ratingCapProvider, [this](const RatingCap &) {
        if (m_entries)
            show();
    });
}

PlexWatchlistScreen::~PlexWatchlistScreen()
{
    // Ends the callbacks while the members they use still exist: m_entries and m_token are
    // declared after the watches and so would be destroyed before them.
    m_listWatch.clear();
    m_watch.clear();
}

QWidget *PlexWatchlistScreen::currentView() const
{
    return m_body->currentWidget();
}

// A non-empty m_token doubles as the sign that the list is being watched. Going from no token to
// one binds the list; a changed token only replaces the stored one, which later removals use, and
// the binding stays.
void PlexWatchlistScreen::showAccount(const std::optional<QString> &token)
{
    if (!token) {
        // Stopped first, so that no list can arrive and refill m_entries after the reset below.
        m_listWatch.clear();
        m_token.clear();
        m_entries.reset();
        // Another account's list is no content to keep.
        m_state->showLoading();
        // Also leaves open() and remove() without rows to act on.
        m_grid->setEntries({});
        m_body->setCurrentWidget(m_hint);
        return;
    }
    const bool watching = !m_token.isEmpty();
    m_token = *token;
    m_body->setCurrentWidget(m_state);
    if (!watching) {
        m_state->bind(m_listWatch, plexWatchlistProvider, [this](const QList<WatchlistEntry> &entries) {
            m_entries = entries;
            show();
        });
    }
}

// Needs m_entries to be set, which both callers ensure. The empty text depends on the filtered
// list, so it also appears when the cap holds back every title.
void PlexWatchlistScreen::show()
{
    const QList<WatchlistEntry> entries = m_watch.value(ratingCapProvider).keep(*m_entries);
    m_grid->setEntries(entries);
    m_content->setCurrentWidget(entries.isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);
}

void PlexWatchlistScreen::refresh()
{
    m_watch.container().invalidate(plexWatchlistProvider);
}

void PlexWatchlistScreen::open(int row)
{
    const QList<WatchlistEntry> &entries = m_grid->entries();
    // The match is dereferenced below without a further test, which relies on inLibrary() meaning
    // that at least one of the two is set.
    if (row < 0 || row >= entries.size() || !entries[row].inLibrary())
        return;
    const WatchlistEntry &entry = entries[row];
    // A show opens its series; a film of the same title and year only when the library has no such series.
    const QString providerId = entry.seriesMatch ? entry.seriesMatch->providerId : entry.match->providerId;
    // The detail pages need the source itself, while the entry has only its id. If the sources are
    // not loaded or none has that id, the tap does nothing.
    for (const IptvProviderPtr &source : m_watch.value(providersProvider).valueOr({})) {
        if (source && source->id == providerId) {
            if (Router *router = Router::of(this)) {
                if (entry.seriesMatch)
                    router->push(routes::seriesDetail, SeriesDetailKey{source, *entry.seriesMatch});
                else
                    router->push(routes::movieDetail, MovieDetailKey{source, *entry.match});
            }
            return;
        }
    }
}

void PlexWatchlistScreen::remove(int row)
{
    const QList<WatchlistEntry> &entries = m_grid->entries();
    if (row < 0 || row >= entries.size() || !entries[row].ratingKey || m_token.isEmpty())
        return;
    // The coroutine gets its own copies of the key, token and title, so a reload or a sign-out
    // during the request does not change what it works with.
    m_watch.runQuietly(dropFromWatchlist(this, &m_watch.container(), *entries[row].ratingKey, m_token,
                                           entries[row].title));
}

}  // namespace velmora
