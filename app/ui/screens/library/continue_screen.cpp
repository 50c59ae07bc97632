/*
 * Builds the page once and then lets two provider watches drive it. Each list that arrives is kept
 * in m_items, and show() works out the visible entries from that copy and the current rating cap.
 * refresh() and remove() leave both the copy and the rail alone: they invalidate the list's
 * provider, and the new list comes back through the same binding. show() reads m_items without a
 * check, so it may run only after a first list has arrived.
 */
#include "ui/screens/library/continue_screen.h"

#include "data/library/continue_watching.h"
#include "data/library/hidden_continue_notifier.h"
#include "data/library/rating_cap.h"
#include "data/playback/playback_notifier.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "data/library/continue_entries.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/list_page.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/theme/list_pages_tokens.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/state_view.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

ContinueWatchingScreen::ContinueWatchingScreen(ProviderContainer &container, QWidget *parent, ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
    , m_posters(container, images, this)
{
    setObjectName(QStringLiteral("continueScreen"));
    QVBoxLayout *layout = listPageColumn(this, new SectionTitle(QStringLiteral("Continue watching")),
                                         QStringLiteral("continueRefresh"), [this] { refresh(); });
    m_content = new QStackedWidget(this);
    m_list = new QWidget(m_content);
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(space4, continuePageTop, space4, space4);
    m_rail = new ContinueRail(m_posters.source(), [this](const ContinueItem &item) { open(item); },
                              [this](const ContinueItem &item) { remove(item); }, m_list);
    column->addWidget(m_rail);
    // The stretch takes the spare height, so a short page keeps the rail at the top.
    column->addStretch(1);
    m_empty = new LibraryEmptyState(QStringLiteral("Nothing in progress."), m_content);
    m_content->addWidget(m_list);
    m_content->addWidget(m_empty);
    m_state = new StateView(m_content, StateView::Skeleton::Spinner, {}, this);
    m_state->setErrorPrefix(QStringLiteral("Error: "));
    m_state->setFailureSubject({.item = QStringLiteral("your continue-watching list"), .server = {}});
    m_state->keepContentWhileReloading();
    layout->addWidget(m_state, 1);

    m_state->bind(m_watch, continueWatchingProvider, [this](const ContinueItems &items) {
        m_items = items;
        show();
    });
    // A changed cap filters the same list again.
    m_watch(ratingCapProvider, [this](const RatingCap &) {
        // The cap can be reported before the first list; m_items is still unset then, and show()
        // would dereference it.
        if (m_items)
            show();
    });
}

ContinueWatchingScreen::~ContinueWatchingScreen()
{
    // m_watch is declared first and would be destroyed last, after m_items, which its callbacks
    // read and write. Clearing it here ends the watches while everything they touch still exists.
    m_watch.clear();
}

void ContinueWatchingScreen::show()
{
    const QList<ContinueItem> entries = continuePageEntries(*m_items, m_watch.value(ratingCapProvider));
    m_rail->setEntries(entries);
    // Decided on the filtered entries, so a list whose items are all held back by the cap shows
    // the empty text too.
    m_content->setCurrentWidget(entries.isEmpty() ? static_cast<QWidget *>(m_empty) : m_list);
}

void ContinueWatchingScreen::refresh()
{
    m_watch.container().invalidate(continueWatchingProvider);
}

void ContinueWatchingScreen::open(const ContinueItem &item)
{
    Router *router = Router::of(this);
    if (!router)
        return;
    // A movie item without its film record falls through to the series test; an item with neither
    // record opens nothing.
    if (item.kind == ContinueKind::movie && item.movie)
        router->push(routes::movieDetail, MovieDetailKey{item.provider, *item.movie});
    else if (item.series)
        router->push(routes::seriesDetail, SeriesDetailKey{item.provider, *item.series});
}

void ContinueWatchingScreen::remove(const ContinueItem &item)
{
    // Not awaited: the list is fetched again at once and follows the two stores as they catch up.
    m_watch.runQuietly(m_watch.notifier(playbackProvider)->clear(continueResumeKey(item)));
    // The two stores use different keys: the resume position goes by continueResumeKey(), the
    // hidden mark by the item's own key.
    m_watch.runQuietly(m_watch.notifier(hiddenContinueProvider)->hide(item.key()));
    m_watch.container().invalidate(continueWatchingProvider);
}

}  // namespace velmora
