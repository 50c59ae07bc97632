/*
 * Builds the live-TV home and keeps it in step with the providers it watches. A provider callback
 * stores the reported value in a member and leads to render, which hands the derived state to the
 * pickers, the banner and the channel panel. A new source list first passes through resolve, which
 * settles the selected source; when that changes, watchSource moves the preferences, guide and
 * channel subscriptions to it. User choices change the selection or call a notifier, and the
 * widgets follow from the next render. The widgets must exist before the subscriptions start and
 * outlive them.
 */
#include "ui/screens/live/home_screen.h"
#include "data/sources/source_failure.h"
#include "ui/screens/sources/onboarding_screen.h"

#include "data/account/auth/auth_notifier.h"
#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "data/guide/epg_auto_refresh.h"
#include "data/guide/epg_index_provider.h"
#include "data/live/channel_loader.h"
#include "data/live/channel_prefs_notifier.h"
#include "data/player/mini_player_notifier.h"
#include "data/sources/providers_notifier.h"
#include "platform/images/image_loader.h"
#include "platform/net/redact.h"
#include "ui/models/channel_list_model.h"
#include "ui/models/loader_image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/live/channel_panel.h"
#include "ui/screens/live/home_banners.h"
#include "ui/screens/live/home_navigation.h"
#include "ui/screens/live/home_rows.h"
#include "ui/screens/live/home_sidebar.h"
#include "ui/screens/live/lineup_wizard/lineup_wizard_screen.h"
#include "ui/screens/live/live_channel_list.h"
#include "ui/screens/player/quad/quad_channel_picker.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/cloud_sync_banner.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/skeleton.h"
#include "ui/widgets/snack_bar_host.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

// The shape gives the direction: HLine parts areas stacked above each other, VLine parts the
// columns of the wide layout.
QFrame *line(QFrame::Shape shape, QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setObjectName(QStringLiteral("liveDivider"));
    divider->setFrameShape(shape);
    return divider;
}

QToolButton *barAction(const QString &glyph, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("homeBarAction"));
    button->setText(glyph);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The order matters. The app bar, the body and the bottom navigation are built first, because a
// provider that reports leads to render, and render touches widgets from all three.
HomeScreen::HomeScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("HomeScreen"));
    std::shared_ptr<ImageLoader> loader;
    try {
        loader = m_watch.value(imageLoaderProvider);
    } catch (const std::exception &) {
        // Without a loader the rows show their glyphs.
    }
    // The loader is null here if the provider threw. The image source is made either way, since
    // the panel takes a plain pointer to it in buildChannelColumn.
    m_images = std::make_unique<LoaderImageSource>(std::move(loader));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("homeAppBar"));
    buildAppBar(bar);
    layout->addWidget(bar);
    layout->addWidget(line(QFrame::HLine, this));
    layout->addWidget(buildBody(container), 1);
    m_bottom = new HomeBottomNav([this](const QString &v) { chooseNav(v); }, this);
    m_bottomDivider = line(QFrame::HLine, this);
    layout->addWidget(m_bottomDivider);
    layout->addWidget(m_bottom);

    // A new home counts as uncovered, so this starts the guide refresh without waiting for a call
    // from outside.
    setCovered(false);
    watchProviders();
    // This comes last because it sets the visibility of both the wide and the narrow widgets and
    // replaces the default of m_wide with what the window's width gives.
    applyLayout();
}

// Makes a stack of four pages, of which showBody picks one. The content page is a row of rail,
// sidebar and channel column; the narrow header sits on top of that column, so both layouts share
// one channel panel and applyLayout only has to show and hide widgets.
QWidget *HomeScreen::buildBody(ProviderContainer &container)
{
    m_stack = new QStackedWidget(this);
    m_skeleton = new SkeletonList(10, m_stack);
    m_message = plainLabel({}, m_stack);
    m_message->setObjectName(QStringLiteral("homeMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_onboarding = new OnboardingScreen(container, m_stack);
    m_content = new QWidget(m_stack);
    m_stack->addWidget(m_skeleton);
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_onboarding);
    m_stack->addWidget(m_content);

    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_rail = new HomeNavRail([this](const QString &v) { chooseNav(v); }, m_content);
    m_railDivider = line(QFrame::VLine, m_content);
    // One set of callbacks serves the sidebar and the narrow header, so a choice made in either
    // layout runs the same code. Each picker gets its own copy.
    const HomePickerActions pickers{
        .chooseProvider = [this](const IptvProviderPtr &p) { chooseProvider(p); },
        .removeProvider = [this] { removeProvider(); },
        .chooseCategory = [this](const CategorySelection &c) { chooseCategory(c); },
    };
    m_sidebar = new HomeSidebar(pickers, m_content);
    m_sidebarDivider = line(QFrame::VLine, m_content);
    row->addWidget(m_rail);
    row->addWidget(m_railDivider);
    row->addWidget(m_sidebar);
    row->addWidget(m_sidebarDivider);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_narrow = new HomeNarrowHeader(pickers, m_content);
    m_narrowDivider = line(QFrame::HLine, m_content);
    column->addWidget(m_narrow);
    column->addWidget(m_narrowDivider);
    auto *cloud = new CloudSyncBanner(container, QMargins(space4, space2, space4, 0), m_content);
    connect(cloud, &CloudSyncBanner::signInRequested, this, [this] {
        if (Router *router = Router::of(this))
            router->push(routes::login);
    });
    column->addWidget(cloud);
    buildChannelColumn(column);
    row->addLayout(column, 1);
    return m_stack;
}

void HomeScreen::buildChannelColumn(QVBoxLayout *column)
{
    // The banner callbacks below capture this lambda by value, because they run long after this
    // function has returned.
    const auto prefsFailed = [this](const QString &why) { showSnackBar(this, redact(why)); };
    m_banners = new HomeBanners({.openWizard = [this] { openWizard(); },
                                 .markSetupDone =
                                     [this, prefsFailed] {
                                         // The selection is read at the time of the click, so the
                                         // preferences that change are those of the source
                                         // selected then, not of the one selected when the banner
                                         // was built.
                                         if (m_selected)
                                             m_watch.run(m_watch.notifier(channelPrefsProvider(m_selected->id))
                                                             ->markSetupCompleted(),
                                                         prefsFailed);
                                     },
                                 .clearFilters =
                                     [this, prefsFailed] {
                                         if (m_selected)
                                             m_watch.run(m_watch.notifier(channelPrefsProvider(m_selected->id))->reset(),
                                                         prefsFailed);
                                     }},
                                m_content);
    column->addWidget(m_banners);
    // Finds the guide entry of a list row by channel id and not by row number: the panel holds one
    // category narrowed by the query, so its rows don't match the positions in the line-up. An id
    // that isn't in the line-up, or a channel without a guide id, gives an empty RowGuide.
    const auto guide = [this](const QModelIndex &index) {
        RowGuide rowGuide;
        const LineUpIds &byId = m_lineUp.byId();
        const qsizetype row = byId.indexOf(index.data(ChannelListModel::IdRole).toString());
        const std::optional<QString> epgChannelId = row >= 0 ? byId.lineUp().epgChannelId(row) : std::nullopt;
        if (!epgChannelId)
            return rowGuide;
        // One reading of the clock serves both lookups. With two readings a programme could end in
        // between, and the pair would no longer belong together.
        const QDateTime now = QDateTime::currentDateTime();
        rowGuide.now = m_guide.nowFor(epgChannelId, now);
        rowGuide.next = m_guide.nextFor(epgChannelId, now);
        return rowGuide;
    };
    m_panel = new ChannelPanel(m_images.get(), guide,
                               {.changeQuery = [this](const QString &q) { changeQuery(q); },
                                .play = [this](const Channel &c) { play(c); },
                                .openMini = [this](const Channel &c) { openInMiniPlayer(c); },
                                .toggleFavourite = [this](const Channel &c) { toggleFavourite(c); },
                                .quadView = [this](const QStringList &ids) { openQuadView(ids); },
                                .retry = [this] { retryChannels(); }},
                               m_content);
    m_images->trackVisibleRows(m_panel->list(), ChannelListModel::LogoRole);
    column->addWidget(m_panel, 1);
}

// Subscribes to what doesn't depend on the selected source. The first three callbacks store the
// value and render, with an empty value standing in while there is none; the source list goes to
// resolve, as it can change which source is selected.
void HomeScreen::watchProviders()
{
    m_watch(favoritesProvider, [this](const AsyncValue<QStringList> &v) {
        m_favourites = v.valueOr({});
        render();
    });
    m_watch(recentsProvider, [this](const AsyncValue<QStringList> &v) {
        m_recents = v.valueOr({});
        render();
    });
    m_watch(playbackProvider, [this](const AsyncValue<PlaybackPositions> &v) {
        m_positions = v.valueOr({});
        render();
    });
    m_watch(providersProvider, [this](const AsyncValue<SourceList> &v) {
        m_providers = v;
        resolve();
    });
}

HomeScreen::~HomeScreen()
{
    // The views paint through the image source; they go first.
    m_watch.clear();
    // Both sets of subscriptions end before the widgets are deleted, so no callback can reach a
    // panel that is gone.
    m_refreshWatch.reset();
    // The stack is deleted by hand because C++ destroys the members, m_images among them, before
    // the QWidget base deletes its children. Left to the base, the panel would outlive the image
    // source it points to.
    delete m_stack;
    m_stack = nullptr;
}

void HomeScreen::buildAppBar(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(space4, space2, space3, space2);
    row->setSpacing(space1);
    auto *title = new QLabel(QStringLiteral("Velmorane"));
    setTextRole(title, TextRole::Brand);
    // Pushed from the hub it leads back there; shown in the hub's own place it has no back control.
    auto *pageBar = new PageBar(title, bar);
    row->addWidget(pageBar);
    m_searchAction = barAction(QStringLiteral("⌕"), QStringLiteral("Search"), bar);
    // A funnel of its own: a gear would read as the settings.
    m_tune = new IconButton(LineGlyph::tidy, QStringLiteral("Tidy up channels"), bar);
    auto *avatar = new ProfileAvatarButton(m_watch.container(), bar);
    m_more = barAction(QStringLiteral("⋮"), QStringLiteral("More"), bar);
    pageBar->addAction(m_searchAction);
    pageBar->addAction(m_tune);
    pageBar->addAction(avatar);
    pageBar->addAction(m_more);
    connect(m_searchAction, &QToolButton::clicked, this, [this] { search(); });
    connect(m_tune, &QToolButton::clicked, this, [this] { chooseMenuEntry(QStringLiteral("tidy")); });
    connect(avatar, &QToolButton::clicked, this, [this] {
        if (Router *router = Router::of(this))
            router->push(routes::profiles);
    });
    connect(m_more, &QToolButton::clicked, this, [this] {
        // The menu is built anew for each click, since its entries depend on the width, the
        // library and the selected source of that moment. It deletes itself on closing.
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const MenuEntry &entry : moreMenu()) {
            menu->addAction(entry.title, this, [this, value = entry.value] { chooseMenuEntry(value); });
        }
        // Lines up the right edges of menu and button. With a button 32 wide and 40 high and a
        // menu 200 wide, the offset is (-168, 40): the menu starts 168 to the left and ends where
        // the button ends, just below it. The size hint is used because the menu hasn't been shown
        // yet.
        menu->popup(m_more->mapToGlobal(QPoint(m_more->width() - menu->sizeHint().width(), m_more->height())));
    });
}

void HomeScreen::setCovered(bool covered)
{
    // The guide refresh runs while the home is shown, not while the player covers it.
    if (covered) {
        m_refreshWatch.reset();
        return;
    }
    // A second call with false keeps the running watch. The callback does nothing, because the
    // subscription itself is what is wanted and its value isn't used.
    if (!m_refreshWatch) {
        m_refreshWatch = std::make_unique<Watch>(m_watch.container());
        (*m_refreshWatch)(epgAutoRefreshProvider, [](const std::monostate &) {});
    }
}

// Default preferences stand in while m_prefs is empty, so render can work on a line-up whose
// preferences haven't arrived.
ChannelPrefs HomeScreen::prefs() const
{
    return m_prefs.value_or(ChannelPrefs{});
}

// The label keeps its text when another page is shown, so this is the current message only while
// body() is Body::message.
QString HomeScreen::messageText() const
{
    return m_message->text();
}

QList<MenuEntry> HomeScreen::moreMenu() const
{
    return moreMenuEntries({.wide = m_wide, .library = m_library, .hasProvider = m_selected != nullptr});
}

// Derives the options from the source list, settles the selection and renders. It can be called at
// any time with the same input: the subscriptions move only if the selection changes, while the
// render happens regardless.
void HomeScreen::resolve()
{
    const SourceList sources = m_providers.valueOr({});
    m_library = hasLibrarySource(sources);
    m_options = liveProviderOptions(sources);
    IptvProviderPtr next = m_options.isEmpty() ? nullptr : resolveSelectedProvider(m_selected, m_options);
    if (!m_providers.hasValue() && m_selected)
        next = m_selected;  // a reload keeps what is shown
    // m_selected is set before watchSource, which reads it to know what to follow and whose
    // callbacks may render at once.
    if (next != m_selected) {
        m_selected = next;
        watchSource();
    }
    render();
}

// Points the three per-source subscriptions at m_selected. It must run after each change of the
// selection, or the list, the guide and the preferences would go on coming from the source before.
void HomeScreen::watchSource()
{
    // Without a source the stored values are dropped too. The channels go back to loading and not
    // to an empty line-up, so render won't take old or missing channels for a finished load.
    if (!m_selected) {
        m_watch.unfollow(channelPrefsProvider);
        m_watch.unfollow(epgIndexProvider);
        m_watch.unfollow(channelsProvider);
        m_channels = AsyncValue<LineUp>::loading();
        m_prefs.reset();
        m_guide = EpgIndex();
        return;
    }
    // Another source's members replace the last ones and report at once; the same source keeps them.
    m_watch.follow(channelPrefsProvider, m_selected->id, [this](const AsyncValue<ChannelPrefs> &v) {
        m_prefs = v.value();
        render();
    });
    // The guide and the channels are followed by the source itself, the preferences above by its
    // id alone.
    m_watch.follow(epgIndexProvider, m_selected, [this](const AsyncValue<EpgIndex> &v) {
        m_guide = v.valueOr(EpgIndex());
        // The panel's guide callback reads m_guide, so the new index has to be stored before the
        // panel is told to refresh.
        m_panel->refreshGuide();
        render();
    });
    m_watch.follow(channelsProvider, m_selected, [this](const AsyncValue<LineUp> &v) {
        m_channels = v;
        render();
    });
}

// Message and error count for Body::message only; the other pages ignore them. The page is also
// recorded in m_shownBody, which body() reports.
void HomeScreen::showBody(Body body, const QString &message, bool error)
{
    m_shownBody = body;
    switch (body) {
    case Body::loading: m_stack->setCurrentWidget(m_skeleton); break;
    case Body::onboarding: m_stack->setCurrentWidget(m_onboarding); break;
    case Body::content: m_stack->setCurrentWidget(m_content); break;
    case Body::message:
        m_message->setText(message);
        setTextRole(m_message, error ? TextRole::Error : TextRole::Secondary);
        m_stack->setCurrentWidget(m_message);
        break;
    }
}

// Pushes the whole state into the widgets. The checks run from the outside in: source list, live
// options, channels. The first one that isn't ready decides the page and ends the call, so the
// code at the end can rely on a loaded line-up. It changes no selection, which is why callbacks
// may call it in any order.
void HomeScreen::render()
{
    // The destructor sets m_stack to null after deleting the pages, and nothing may be drawn from
    // then on.
    if (!m_stack)
        return;
    m_searchAction->setVisible(m_selected != nullptr);
    m_tune->setVisible(m_wide && m_selected != nullptr);
    // Set ahead of the early returns, so the navigation also follows the library while a loading
    // or message page is shown.
    m_rail->setLibrary(m_library);
    m_bottom->setLibrary(m_library);
    if (m_providers.isLoading())
        return showBody(Body::loading);
    if (m_providers.hasError())
        return showBody(Body::message, QStringLiteral("Error: ") + m_providers.errorWords());
    if (m_providers.valueOr({}).isEmpty())
        return showBody(Body::onboarding);
    // Reached when there are sources but none of them gives a live option. Onboarding is only for
    // an empty source list.
    if (m_options.isEmpty())
        return showBody(Body::message, QStringLiteral("Live TV is not enabled for this account."));
    if (m_channels.isLoading())
        return showBody(Body::loading);
    if (m_channels.hasError())
        return renderFailure(QStringLiteral("Failed to load channels:\n")
                             + m_channels.errorWords(sourceFailure(m_selected, QStringLiteral("the channel list"))));

    const ChannelPrefs linePrefs = prefs();
    // requireValue relies on the loading and error returns above. The update comes before the
    // pickers, the banner and the panel are filled, as all of them read from m_lineUp.
    m_lineUp.update(m_channels.requireValue(), linePrefs);
    const LineUpIds &byId = m_lineUp.byId();

    const HomePickerState picker{.options = m_options,
                                 .selected = m_selected,
                                 .groups = m_lineUp.groups(),
                                 .category = m_category,
                                 .favouriteCount = m_favourites.size(),
                                 .recentCount = m_recents.size()};
    m_sidebar->setState(picker);
    m_narrow->setState(picker);
    const qsizetype all = m_lineUp.allCount();
    const qsizetype hidden = m_lineUp.hiddenCount();
    // The banner is chosen from the count of all channels and the count of hidden ones, both taken
    // after this update, so that the numbers fit the preferences just applied.
    m_banners->show(chooseBanner(linePrefs, all, hidden), all, hidden);
    m_panel->setFavourites(m_favourites);
    m_panel->setChannels(m_lineUp.channelsOf(m_category, m_favourites, m_recents), m_category);
    m_panel->setRows(deriveHomeRows(byId, m_favourites, m_recents, m_positions, m_guide, QDateTime::currentDateTime()));
    showBody(Body::content);
    // The list takes the focus once, when it first has channels. The flag holds what
    // focusIfTopRoute returned, so a false result is tried again at the next render, and after a
    // true one later renders leave the user's focus alone.
    if (!m_focusedList && m_panel->shownCount() > 0) {
        m_focusedList = focusIfTopRoute(m_panel->list());
    }
}

void HomeScreen::renderFailure(const QString &text)
{
    // The failure takes only the channel area: the source picker, "Remove" and the menu stay, so a dead
    // playlist can always be left or removed.
    const HomePickerState picker{.options = m_options,
                                 .selected = m_selected,
                                 .groups = {},
                                 .category = m_category,
                                 .favouriteCount = m_favourites.size(),
                                 .recentCount = m_recents.size()};
    m_sidebar->setState(picker);
    m_narrow->setState(picker);
    // The old line-up goes as well, so its channels and groups don't stay behind the failure.
    // m_category is left as it is and applies again once a retry brings channels.
    m_lineUp.clear();
    m_banners->show(HomeBanner::none, 0, 0);
    m_panel->showFailure(text);
    showBody(Body::content);
}

// Only marks the channel provider as out of date. The result comes back through the callback set
// in watchSource, which stores it and renders.
void HomeScreen::retryChannels()
{
    if (m_selected)
        m_watch.container().invalidate(channelsProvider(m_selected));
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// Decides by the width of the top-level window, not of this widget. Rail and sidebar belong to the
// wide layout, narrow header and bottom navigation to the narrow one, each with its divider, so
// exactly one set shows.
void HomeScreen::applyLayout()
{
    const bool wide = isWideLayout(window()->width());
    m_wide = wide;
    m_rail->setVisible(wide);
    m_railDivider->setVisible(wide);
    m_sidebar->setVisible(wide);
    m_sidebarDivider->setVisible(wide);
    m_narrow->setVisible(!wide);
    m_narrowDivider->setVisible(!wide);
    m_bottom->setVisible(!wide);
    m_bottomDivider->setVisible(!wide);
    // This button depends on both the width and the selection, so render sets it by the same rule;
    // a change to one place needs the other.
    m_tune->setVisible(wide && m_selected != nullptr);
}

// A new source starts without the old category and query, since a group name of one source need
// not exist in another. The panel holds its own copy of the query and has to be cleared along with
// m_query.
void HomeScreen::chooseProvider(const IptvProviderPtr &provider)
{
    m_selected = provider;
    m_category = CategorySelection::all();
    m_query.clear();
    m_panel->setQuery(QString());
    watchSource();
    // Checks the choice against the current options and renders. If the choice stands, watchSource
    // isn't run a second time.
    resolve();
}

void HomeScreen::chooseCategory(const CategorySelection &category)
{
    m_category = category;
    render();
}

void HomeScreen::changeQuery(const QString &query)
{
    // The panel filtered its list already; only the state follows.
    m_query = query;
}

void HomeScreen::removeProvider()
{
    if (!m_selected)
        return;
    m_watch.run(confirmAndRemove(this, m_selected), [this](const QString &why) { showSnackBar(this, redact(why)); });
}

// Asks, removes and then selects again. It is static and holds the screen through a QPointer,
// because the screen can be closed while the dialog or the removal is pending; self must be
// checked after each co_await. The source is a parameter by value, so it stays the one asked about
// even if the selection changes meanwhile.
QCoro::Task<> HomeScreen::confirmAndRemove(QPointer<HomeScreen> self, IptvProviderPtr source)
{
    // The removal reaches every signed-in device, so it is asked for first; signed out, it reaches this one.
    const AsyncValue<AuthState> auth = self->m_watch.value(authProvider);
    // While the sign-in state is loading or has failed there is no value, and the question then
    // uses the wording for this device.
    const bool signedIn = auth.hasValue() && auth.valueOrNull()->signedIn;
    ConfirmOptions question{
        .title = QStringLiteral("Remove provider?"),
        .message = (signedIn ? QStringLiteral("Remove \"%1\"? It is removed from every device signed in to your account.")
                             : QStringLiteral("Remove \"%1\"? It is removed from this device."))
                       .arg(source->name),
        .confirmLabel = QStringLiteral("Remove"),
        .destructive = true};
    const bool confirmed = co_await ConfirmDialog::ask(self, std::move(question));
    if (!confirmed || !self)
        co_return;
    // The shared pointer in the coroutine keeps the notifier alive until the removal is done, even
    // if the screen goes first.
    const std::shared_ptr<ProvidersNotifier> sources = self->m_watch.notifier(providersProvider);
    co_await sources->remove(source->id);
    if (!self)
        co_return;
    // With the selection cleared, resolve picks from the remaining options without the removed
    // source as its starting point.
    self->m_selected = nullptr;
    self->m_category = CategorySelection::all();
    self->resolve();
}

void HomeScreen::openQuadView(const QStringList &firstIds)
{
    if (m_lineUp.visible().isEmpty())
        return;
    m_watch.run(pickQuadChannels(this, m_lineUp.visible(), firstIds), [this](const QString &why) { showSnackBar(this, redact(why)); });
}

// The line-up and the ids are taken by value: a reference would dangle once the caller returns at
// the first suspension.
QCoro::Task<> HomeScreen::pickQuadChannels(QPointer<HomeScreen> self, LineUp channels, QStringList firstIds)
{
    std::shared_ptr<ImageLoader> images;
    try {
        images = self->m_watch.value(imageLoaderProvider);
    } catch (const std::exception &) {
        // The rows show their glyphs.
    }
    // The channels are passed on without a move, because the route below still needs them after
    // the picker closes.
    const std::optional<QStringList> ids = co_await showQuadChannelPicker(self, channels, firstIds, std::move(images));
    // No ids means that nothing was chosen, and the home then stays as it is.
    if (!self || !ids)
        co_return;
    if (Router *router = Router::of(self))
        router->push(routes::quad, QuadViewArgs{.channels = std::move(channels), .initialIndex = 0, .initialIds = *ids});
}

// Hands over the loaded line-up as it came, not the visible part in m_lineUp, so channels hidden
// by the preferences are in the wizard too. While the channels are loading or have failed there is
// no value and nothing opens.
void HomeScreen::openWizard()
{
    const LineUp *channels = m_channels.valueOrNull();
    if (!m_selected || !channels || channels->isEmpty())
        return;
    m_watch.run(showLineupWizard(this, m_watch.container(), *channels, m_selected),
                [this](const QString &why) { showSnackBar(this, redact(why)); });
}

void HomeScreen::play(const Channel &channel)
{
    if (Router *router = Router::of(this))
        router->push(routes::play, channel);
}

// The home stays where it is: the channel goes to the mini player's notifier and no route is
// pushed.
void HomeScreen::openInMiniPlayer(const Channel &channel)
{
    m_watch.notifier(miniPlayerProvider)->show(channel);
}

// m_favourites isn't touched here. The new list comes back through the favourites subscription,
// which renders.
void HomeScreen::toggleFavourite(const Channel &channel)
{
    m_watch.run(m_watch.notifier(favoritesProvider)->toggle(channel.id),
                [this](const QString &why) { showSnackBar(this, redact(why)); });
}

// The app bar hides its search button when there is no source, but the navigation can still lead
// here, hence the message.
void HomeScreen::search()
{
    if (!m_selected) {
        showSnackBar(this, QStringLiteral("Pick a provider first."));
        return;
    }
    if (Router *router = Router::of(this))
        router->push(routes::search, routes::Source(m_selected));
}

// Search is handled before the router check, as it has a message of its own to show without a
// source. Movies and series need a library source, the guide needs a selected one; a value that
// fits no case does nothing.
void HomeScreen::chooseNav(const QString &value)
{
    Router *router = Router::of(this);
    if (value == QLatin1String("search"))
        return search();
    if (!router)
        return;
    if (value == QLatin1String("movies") && m_library)
        router->push(routes::movies);
    else if (value == QLatin1String("series") && m_library)
        router->push(routes::series);
    else if (value == QLatin1String("epg") && m_selected)
        router->push(routes::epg, routes::Source(m_selected));
    else if (value == QLatin1String("more"))
        router->push(routes::settings);
}

void HomeScreen::chooseMenuEntry(const QString &value)
{
    if (value == QLatin1String("tidy")) {
        // The reading form: only over a line-up that is there and not empty.
        if (!m_selected)
            return;
        const auto channels = m_watch.value(channelsProvider(m_selected));
        // The list pointer refers into the local value above, so that value has to be kept in a
        // variable for as long as the pointer is used.
        if (const auto *list = channels.valueOrNull(); list && !list->isEmpty())
            openWizard();
        return;
    }
    Router *router = Router::of(this);
    if (!router)
        return;
    if (value == QLatin1String("movies"))
        router->push(routes::movies);
    else if (value == QLatin1String("series"))
        router->push(routes::series);
    else if (value == QLatin1String("continue"))
        router->push(routes::continueWatching);
    else if (value == QLatin1String("epg") && m_selected)
        router->push(routes::epg, routes::Source(m_selected));
    else if (value == QLatin1String("tonight"))
        router->push(routes::tonight);
    else if (value == QLatin1String("add"))
        router->push(routes::addProvider);
    else if (value == QLatin1String("manage"))
        router->push(routes::manageProviders);
    else if (value == QLatin1String("recordings"))
        router->push(routes::recordings);
    else if (value == QLatin1String("downloads"))
        router->push(routes::downloads);
    else if (value == QLatin1String("settings"))
        router->push(routes::settings);
}

}  // namespace velmora
