/*
 * Builds the scrolling library home and keeps the lists and account state behind it fresh. The
 * constructor lays out the app bar, banners and sections first, then registers the sign-on
 * callback and the triggers: F5, the foreground signal and a zero-delay timer. Refreshing doesn't
 * fetch anything directly; it invalidates providers in the shared container. Provisioning, the
 * update check and the heartbeat are started through m_watch.runQuietly, so their callers don't
 * wait for them. The heartbeat can outlast the widget, so it holds it through a QPointer.
 */
#include "ui/screens/library/hub_body.h"

#include "data/account/sessions/sessions_repo.h"
#include "data/account/provisioning/sign_on_state.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/library/continue_watching.h"
#include "data/library/library_lists.h"
#include "data/sources/providers_notifier.h"
#include "data/live/xtream_expiry.h"
#include "data/update/updater_notifier.h"
#include "platform/app_foreground.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/models/tile_grid_view.h"
#include "ui/screens/home/hub_sections.h"
#include "ui/screens/library/hub_banners.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/cloud_sync_banner.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/spatial_focus.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace velmora {

using namespace tokens;
using namespace std::chrono_literals;

namespace {

// A fixed time for the refresh indicator, not tied to the reloads finishing.
constexpr auto kRefreshHold = 250ms;

}  // namespace

void reloadLibraryLists(ProviderContainer &container)
{
    // The per-source loads live as long as the application: without this a title added on a server since
    // the start would never show.
    const auto sourceList = container.read(providersProvider);
    // Until the source list has a value there are no per-source loads to name, so just the three
    // combined lists below are invalidated. Null entries and sources that aren't library sources
    // are skipped.
    if (const SourceList *sources = sourceList.valueOrNull()) {
        for (const IptvProviderPtr &source : *sources) {
            if (source && isLibrarySource(*source)) {
                container.invalidate(vodItemsProvider(source));
                container.invalidate(seriesListProvider(source));
            }
        }
    }
    container.invalidate(continueWatchingProvider);
    container.invalidate(recentlyAddedMoviesProvider);
    container.invalidate(recentlyAddedSeriesProvider);
}

HubBody::HubBody(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("hubBody"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("hubAppBar"));
    buildAppBar(bar);
    layout->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("hubScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("hubColumn"));
    column->setMaximumWidth(hubMaxWidth);
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(space6, space2, space6, space6);
    rows->setSpacing(space3);
    m_warnings = new ProvisionWarningBanner(
        container, [this] { reloadLibraryLists(m_watch.container()); }, column);
    m_cloud = new CloudSyncBanner(container, {}, column);
    connect(m_cloud, &CloudSyncBanner::signInRequested, this, [this] {
        if (Router *router = Router::of(this))
            router->push(routes::login);
    });
    m_update = new UpdateAvailableBanner(container, column);
    m_expiry = new LiveTvExpiryChip(container, column);
    rows->addWidget(m_warnings);
    rows->addWidget(m_cloud);
    rows->addWidget(m_update);
    rows->addWidget(m_expiry);
    // The hero and the rails; a section with nothing to show takes no space.
    m_sections = new HubSections(container, column);
    rows->addWidget(m_sections);
    rows->addStretch();
    // The scroll area resizes its widget to the viewport, while the column has a maximum width.
    // This wrapper takes the full width and its layout centres the capped column inside it. Both
    // share one object name, so a style rule for that name reaches both.
    auto *centre = new QWidget;
    centre->setObjectName(QStringLiteral("hubColumn"));
    auto *centring = new QHBoxLayout(centre);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(column);
    m_scroll->setWidget(centre);
    layout->addWidget(m_scroll, 1);

    // The callback uses m_warnings, so it is registered after the banner is built. The texts are
    // set before the banner becomes visible; with no result or no warnings it is hidden and keeps
    // its old texts.
    m_watch(signOnStateProvider, [this](const std::optional<SignOnResult> &result) {
        const bool warn = result && !result->warnings.isEmpty();
        if (warn)
            m_warnings->setWarnings(result->warnings);
        m_warnings->setVisible(warn);
    });

    new SpatialFocus(this);
    auto *f5 = new QShortcut(QKeySequence::Refresh, this);
    // F5 works while the keyboard focus is on this widget or one of its descendants, not across
    // the whole window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &HubBody::refresh);
    connect(&AppForeground::instance(), &AppForeground::resumed, this, &HubBody::returnToForeground);
    // After the first frame, like the hub's own kick: a body shown before any provisioning starts one.
    QTimer::singleShot(0, this, &HubBody::provisionIfNeverRan);
}

// focusWidget() also remembers a child that was given the focus earlier, so showing the hub again
// doesn't pull the user back to the first tile. Without a "My Media" view nothing is focused.
void HubBody::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // "Live TV" of "My Media" takes the keyboard when the hub opens.
    if (!focusWidget() && m_sections->myMediaView())
        focusIfTopRoute(m_sections->myMediaView());
}

void HubBody::buildAppBar(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(space6, space2, space4, space2);
    row->setSpacing(space1);
    row->addWidget(new SectionTitle(QStringLiteral("Home"), bar));
    row->addStretch();
    m_refresh = new IconButton(LineGlyph::refresh, QStringLiteral("Refresh"), bar);
    row->addWidget(m_refresh);
    connect(m_refresh, &QToolButton::clicked, this, &HubBody::refresh);
    struct Action
    {
        LineGlyph glyph;
        const char *tip;
        const PlainRoute *route;
    };
    const Action actions[] = {{LineGlyph::television, "Live channels", &routes::live},
                              {LineGlyph::night, "Tonight", &routes::tonight},
                              {LineGlyph::person, "Profiles", &routes::profiles},
                              {LineGlyph::gear, "Settings", &routes::settings}};
    for (const Action &action : actions) {
        auto *button = new IconButton(action.glyph, QLatin1String(action.tip), bar);
        row->addWidget(button);
        m_actions.append(button);
        // The route pointer is copied into the lambda because the actions array is gone once this
        // method returns; capturing action by reference would dangle. The router is looked up at
        // the click, and without one the click does nothing.
        connect(button, &QToolButton::clicked, this, [this, route = action.route] {
            if (Router *router = Router::of(this))
                router->push(*route);
        });
    }
}

void HubBody::provisionIfNeverRan()
{
    // Checked when the timer fires rather than in the constructor, so a result that arrived in
    // between prevents a second run. A stored result with warnings also counts as having run.
    if (m_watch.value(signOnStateProvider))
        return;
    m_watch.runQuietly(retryProvisioning(m_watch.container()));
}

void HubBody::refresh()
{
    ProviderContainer &container = m_watch.container();
    reloadLibraryLists(container);
    container.invalidate(xtreamExpiryProvider);
    m_refreshing = true;
    m_refresh->setEnabled(false);
    QTimer::singleShot(kRefreshHold, this, [this] {
        m_refreshing = false;
        m_refresh->setEnabled(true);
    });
}

void HubBody::returnToForeground()
{
    // None of these waits for another; each reports only through the state it changes.
    const std::optional<SignOnResult> result = m_watch.value(signOnStateProvider);
    // No result at all starts nothing here, and neither does a result without warnings;
    // provisionIfNeverRan deals with the first case.
    if (result && !result->warnings.isEmpty())
        m_watch.runQuietly(retryProvisioning(m_watch.container()));
    m_watch.runQuietly(m_watch.notifier(updaterProvider)->check());
    m_watch.runQuietly(heartbeatAndMaybeSignOut(this, m_watch.container()));
}

// Static, with a guarded pointer, because the widget may be destroyed during an await; self is
// tested after the heartbeat and again after the sign-out. The shared pointers to the repo and the
// notifier keep both alive while their calls are suspended.
QCoro::Task<> HubBody::heartbeatAndMaybeSignOut(QPointer<HubBody> self, ProviderContainer &container)
{
    try {
        const std::shared_ptr<SessionsRepo> repo = co_await container.readAsync(sessionsRepoProvider);
        const bool active = co_await repo->heartbeat();
        if (!self || active)
            co_return;
        // Reached when the heartbeat reports an inactive session and the widget still exists. The
        // device's sign-on is cleared before the login page opens, so a failure in clearing also
        // skips the navigation.
        const std::shared_ptr<SignOnStateNotifier> signOn = container.notifier(signOnStateProvider);
        co_await signOn->clearRevokedDevice();
        if (!self)
            co_return;
        if (Router *router = Router::of(self))
            router->go(routes::login);
    } catch (...) {
        // Only a revoked session signs the device out; a failure on the way keeps it signed in.
    }
}

}  // namespace velmora
