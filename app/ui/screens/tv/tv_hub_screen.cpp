/*
 * Builds the television hub page and keeps it up to date. Provider callbacks store a value and its
 * loading flag, then rebuild() filters the stored lists by the rating cap and hands the result to
 * the hero, the rails and the empty state. The filtered lists stay in the m_shown members, which
 * the rail handlers index by row, so lists and tiles have to change together. What the user
 * activates ends in open() or in a plain route push. The top bar and the banner lie over the
 * scroll area and are placed by hand, and the remaining code decides where the focus goes.
 */
#include "ui/screens/tv/tv_hub_screen.h"

#include "data/library/continue_watching.h"
#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"
#include "data/live/channel_loader.h"
#include "data/sources/providers_notifier.h"
#include "data/update/updater_notifier.h"
#include "platform/app_foreground.h"
#include "platform/images/image_loader.h"
#include "ui/models/loader_image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/tv/tv_button.h"
#include "ui/screens/tv/tv_empty_state.h"
#include "ui/screens/tv/tv_hero.h"
#include "ui/screens/tv/tv_rail.h"
#include "ui/screens/tv/tv_tile_delegates.h"
#include "ui/screens/tv/tv_top_chrome.h"
#include "ui/screens/tv/tv_update_banner.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"
#include "ui/theme/tv_look.h"
#include "ui/widgets/scroll_centring.h"
#include "ui/widgets/spatial_focus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

using namespace tv_look;

namespace {

// A provider's value, or empty while it loads or after it failed; its loading state counts on its own.
template <typename T>
bool take(const AsyncValue<T> &state, T &slot)
{
    // The slot is overwritten on every change, so a provider without a value empties its rail
    // instead of leaving the earlier tiles there.
    slot = state.valueOr(T{});
    return state.isLoading();
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

TvHubScreen::TvHubScreen(ProviderContainer &container, QWidget *parent, ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("TvHubScreen"));
    setAttribute(Qt::WA_StyledBackground);
    // Dark whatever the theme: what paints here reads its colours from this palette.
    setPalette(darkTheme().palette());
    // The page's own focus: nothing inside is focused when it opens, and traversal skips it.
    setFocusPolicy(Qt::ClickFocus);
    // m_ownImages is filled only when the caller gave no source. This has to come before
    // buildColumn(), which passes images to the delegates and tests m_ownImages to decide whether
    // to track visible rows.
    if (!images) {
        m_ownImages = std::make_unique<LoaderImageSource>(container.read(imageLoaderProvider));
        images = m_ownImages.get();
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("tvHubScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is only hidden: its value still moves with the page, and the top bar, the banner and
    // the focus handler below all work from it.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("tvHubColumn"));
    buildColumn(column, images);
    m_scroll->setWidget(column);
    layout->addWidget(m_scroll);

    // A child of the page and not of the scrolled column, so it stays put while the rows move; it
    // turns solid as soon as the page is scrolled by a single pixel.
    m_chrome = new TvTopChrome(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_chrome,
            [this](int offset) { m_chrome->setSolid(offset > 0); });
    // The banner belongs to the top of the page: it scrolls away with it, under the bar.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &TvHubScreen::placeOverlays);
    m_banner = new TvUpdateBanner(container, this);
    m_banner->installEventFilter(this);
    connectActions();
    new SpatialFocus(this);
    connect(&AppForeground::instance(), &AppForeground::resumed, this, &TvHubScreen::returnToForeground);
    // Only a move from a child of the page to somewhere outside it is remembered: isAncestorOf()
    // is false for the page itself, and a null now counts as outside. Moving from one rail to
    // another leaves m_leftFrom alone. When the banner gets the focus the page goes back to its
    // top, since the banner scrolls with it and could be out of sight.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old && isAncestorOf(old) && !(now && isAncestorOf(now)))
            m_leftFrom = old;
        if (now && m_banner->isAncestorOf(now))
            m_scroll->verticalScrollBar()->setValue(0);
    });
    // Comes last because every callback ends in rebuild(), which writes to the hero, the rails and
    // the empty state.
    watchProviders();
}

TvHubScreen::~TvHubScreen()
{
    // The QWidget destructor deletes the children after this one has run, and moving the focus off them
    // fires focusChanged: the handler, which writes this page's members, must be gone by then.
    disconnect(m_focusWatch);
}

// The order in which the rows are added is the order on screen, and firstFocusable() walks the
// rails in the same order.
void TvHubScreen::buildColumn(QWidget *column, ImageSource *images)
{
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, tokens::space8);
    rows->setSpacing(0);
    m_hero = new TvHero(images, column);
    rows->addWidget(m_hero);
    rows->addSpacing(heroGap);
    // The height given to the rail has to match the delegate's sizeHint(), which adds tileTextBand
    // to the same list height. The channel rail below gets no such band, as its delegate paints no
    // texts under the tile.
    m_continueRail = new TvRail(QStringLiteral("Continue Watching"),
                                new TvTileDelegate(wideTile, wideRailList, images), wideRailList + tileTextBand, column);
    m_liveRail = new TvRail(QStringLiteral("Live TV"), new ChannelTileDelegate(images), channelRailList, column);
    m_moviesRail = new TvRail(QStringLiteral("Recently Added Movies"),
                              new TvTileDelegate(posterTile, posterRailList, images), posterRailList + tileTextBand,
                              column);
    m_seriesRail = new TvRail(QStringLiteral("Recently Added Series"),
                              new TvTileDelegate(posterTile, posterRailList, images), posterRailList + tileTextBand,
                              column);
    m_continueRail->setObjectName(QStringLiteral("tvContinueRail"));
    m_liveRail->setObjectName(QStringLiteral("tvLiveRail"));
    m_moviesRail->setObjectName(QStringLiteral("tvMoviesRail"));
    m_seriesRail->setObjectName(QStringLiteral("tvSeriesRail"));
    for (TvRail *rail : {m_continueRail, m_liveRail, m_moviesRail, m_seriesRail}) {
        rows->addWidget(rail);
        rows->addSpacing(railGap);
        // Only the page's own source is told which rows are visible; one passed in by the caller
        // is used as it is.
        if (m_ownImages)
            m_ownImages->trackVisibleRows(rail->view(), TileListModel::ImageRole);
    }
    m_empty = new TvEmptyState(column);
    m_empty->hide();
    rows->addWidget(m_empty, 0, Qt::AlignHCenter);
    // The column is stretched to at least the height of the viewport, and this takes up the spare
    // room so that a few rows stay at the top.
    rows->addStretch();
}

void TvHubScreen::connectActions()
{
    connect(m_hero, &TvHero::opened, this, &TvHubScreen::open);
    // A hero button taking the focus brings the hero back into view, as a tile brings its rail.
    for (TvButton *button : {m_hero->playButton(), m_hero->infoButton()})
        connect(button, &TvButton::focused, this, [this] { centreInScrollAreas(m_hero, m_hero->rect(), centringMs); });
    // Rows are looked up in the m_shown lists at the moment of activation, not when connecting.
    // The bound drops a row the current list no longer has: with two items left, row 1 opens the
    // second and row 2 does nothing.
    connect(m_continueRail, &TvRail::tileChosen, this, [this](int row) {
        if (row < m_shownContinue.size())
            open(continueDestination(m_shownContinue[row]));
    });
    connect(m_liveRail, &TvRail::tileChosen, this, [this](int row) {
        if (row < m_shownChannels.size())
            open(m_shownChannels[row]);
    });
    connect(m_moviesRail, &TvRail::tileChosen, this, [this](int row) {
        if (row < m_shownFilms.size())
            open(MovieDetailKey{m_shownFilms[row].provider, m_shownFilms[row].item});
    });
    connect(m_seriesRail, &TvRail::tileChosen, this, [this](int row) {
        if (row < m_shownSeries.size())
            open(SeriesDetailKey{m_shownSeries[row].provider, m_shownSeries[row].item});
    });
    // The returned handler keeps a reference to the route, so pass only routes that outlive the
    // page, such as those of the routes namespace. The router is looked up on each activation, and
    // without one nothing happens.
    const auto push = [this](const PlainRoute &route) {
        return [this, &route] {
            if (Router *router = Router::of(this))
                router->push(route);
        };
    };
    connect(m_chrome, &TvTopChrome::searchChosen, this, [this] { openComingSoonPage(this); });
    connect(m_chrome, &TvTopChrome::profileChosen, this, push(routes::profiles));
    connect(m_chrome, &TvTopChrome::settingsChosen, this, push(routes::settings));
    connect(m_empty, &TvEmptyState::signInChosen, this, push(routes::pairTv));
    connect(m_empty, &TvEmptyState::settingsChosen, this, push(routes::settings));
    connect(m_empty, &TvEmptyState::providersChosen, this, push(routes::manageProviders));
}

// The lists are stored unfiltered, so a change of the rating cap needs no new data: its callback
// only calls rebuild(), which reads the cap again.
void TvHubScreen::watchProviders()
{
    m_watch(continueWatchingProvider, [this](const AsyncValue<ContinueItems> &state) {
        m_continueLoading = take(state, m_continue);
        rebuild();
    });
    m_watch(recentlyAddedMoviesProvider, [this](const AsyncValue<MovieEntries> &state) {
        m_filmsLoading = take(state, m_films);
        rebuild();
    });
    m_watch(recentlyAddedSeriesProvider, [this](const AsyncValue<SeriesEntries> &state) {
        m_seriesLoading = take(state, m_series);
        rebuild();
    });
    m_watch(ratingCapProvider, [this](const RatingCap &) { rebuild(); });
    m_watch(providersProvider, [this](const AsyncValue<SourceList> &state) {
        m_sourcesLoading = take(state, m_sources);
        // Before rebuild(), which reads the live source and the channel state this call settles.
        followLiveSource();
        rebuild();
    });
}

// Keeps the channel subscription in step with the list of sources. That list is also empty while
// the sources load or after they failed, so the live source is dropped then too.
void TvHubScreen::followLiveSource()
{
    const IptvProviderPtr live = liveSourceOf(m_sources);
    if (!live) {
        if (m_liveSource)
            m_watch.unfollow(channelsProvider);
        m_liveSource = nullptr;
        // Without this the channels of the source just dropped would stay stored, and a load it
        // had not finished would go on counting as pending.
        m_channels.clear();
        m_channelsLoading = false;
        return;
    }
    // Set before follow(), because the callback's rebuild() ignores the channels as long as
    // m_liveSource is null.
    m_liveSource = live;
    // The same source again changes nothing; another one is watched from its current state.
    m_watch.follow(channelsProvider, live, [this](const AsyncValue<LineUp> &state) {
        m_channelsLoading = take(state, m_channels);
        rebuild();
    });
}

void TvHubScreen::rebuild()
{
    // A provider callback may only fill the page once the column exists; the hero is the first
    // thing built in it.
    if (!m_hero)
        return;
    const RatingCap cap = m_watch.value(ratingCapProvider);
    // All four shown lists are replaced before any tiles are set, so that a row number from a rail
    // finds the item its tile was made from.
    m_shownContinue = cap.keep(m_continue);
    m_shownFilms = cap.keep(m_films);
    m_shownSeries = cap.keep(m_series);
    m_shownChannels = m_liveSource ? liveRailChannels(m_channels) : QList<Channel>{};
    // Channels count only while there is a live source. With the other four loaded and no such
    // source, the page is done loading whatever m_channelsLoading says.
    m_loading = m_continueLoading || m_filmsLoading || m_seriesLoading || m_sourcesLoading
                || (m_liveSource && m_channelsLoading);

    // The slides come from the capped lists, so a title above the cap is missing from the hero as
    // well as from its rail.
    m_hero->setSlides(heroSlides(m_shownContinue, m_shownFilms, m_shownSeries));
    m_continueRail->setTiles(continueTiles(m_shownContinue));
    m_liveRail->setTiles(channelTiles(m_shownChannels));
    m_moviesRail->setTiles(filmTiles(m_shownFilms));
    m_seriesRail->setTiles(seriesTiles(m_shownSeries));
    const bool nothing = m_shownContinue.isEmpty() && m_shownChannels.isEmpty() && m_shownFilms.isEmpty()
                         && m_shownSeries.isEmpty();
    // The state is passed on at every rebuild, before the visibility, so the empty state already
    // has the right words when it appears. The hero needs no test of its own: its slides come from
    // three of the four lists checked above.
    m_empty->setState(m_loading, !m_sources.isEmpty(), m_liveSource != nullptr);
    m_empty->setVisible(nothing);
}

// The alternative held by the variant picks the route, and the key or channel goes along as its
// argument. An empty destination matches no branch, so activating such a tile does nothing.
void TvHubScreen::open(const TvDestination &destination)
{
    Router *router = Router::of(this);
    if (!router)
        return;
    if (const auto *film = std::get_if<MovieDetailKey>(&destination))
        router->push(routes::movieDetail, *film);
    else if (const auto *series = std::get_if<SeriesDetailKey>(&destination))
        router->push(routes::seriesDetail, *series);
    else if (const auto *channel = std::get_if<Channel>(&destination))
        router->push(routes::play, *channel);
}

void TvHubScreen::returnToForeground()
{
    if (isVisible())
        checkForUpdate();
}

// Shared by the first show and the return to the foreground; nothing here reads the outcome of the
// check.
void TvHubScreen::checkForUpdate()
{
    m_watch.runQuietly(m_watch.notifier(updaterProvider)->check());
}

void TvHubScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeOverlays();
    // After the router has focused its page and a button that takes the focus when shown has taken it: back
    // from a page above, the element that had the focus gets it again; else the page holds it itself, so the
    // first arrow has somewhere to start.
    QTimer::singleShot(0, this, [this] {
        // The page may have been hidden again between the show event and this turn of the event
        // loop.
        if (!isVisible())
            return;
        // The element that opened the page above takes the focus back, even from the one the stack handed
        // it to on the way back (the hero's first button), so the user keeps their place in the rail.
        if (QWidget *opener = std::exchange(m_leftFrom, nullptr); opener && opener->isVisible() && opener->isEnabled()) {
            // The exchange has emptied m_leftFrom whether or not the opener can be used, so one
            // departure is answered once at most. Being a QPointer, it reads null if the widget
            // was deleted in the meantime.
            focusIfTopRoute(opener);
            return;
        }
        QWidget *focus = QApplication::focusWidget();
        if (focus == this || (focus && isAncestorOf(focus)))
            return;
        // QWidget::focusWidget() gives the child that last had the focus here, which may be hidden
        // or disabled by now. Falling back to the page keeps arrow keys coming to keyPressEvent().
        QWidget *last = focusWidget();
        focusIfTopRoute(last && last != this && last->isVisible() && last->isEnabled() ? last : this);
    });
    // The flag is set at the first show, even if the timer below then finds the page hidden; later
    // checks come from returnToForeground().
    if (std::exchange(m_checkedOnce, true))
        return;
    // After the first frame, when the page is still there and shown.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            checkForUpdate();
    });
}

void TvHubScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

bool TvHubScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The banner is in no layout of the page, so a change in its contents has to be answered by
    // hand. The placing waits until the banner has handled the event itself, and the event is not
    // consumed.
    if (watched == m_banner && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        QTimer::singleShot(0, this, &TvHubScreen::placeOverlays);
    return QWidget::eventFilter(watched, event);
}

// Runs on every scroll, resize and show, and after the banner's own layout changes.
void TvHubScreen::placeOverlays()
{
    m_chrome->setGeometry(0, 0, width(), m_chrome->height());
    const int bannerWidth = width() - 2 * pageMarginX;
    const int offset = m_scroll->verticalScrollBar()->value();
    // Scrolling by 100 moves the banner up by 100. heightForWidth() is -1 for a widget whose
    // height does not depend on its width, and the size hint is used then.
    m_banner->setGeometry(pageMarginX, bannerTop - offset, bannerWidth, m_banner->heightForWidth(bannerWidth) > 0
                                                                              ? m_banner->heightForWidth(bannerWidth)
                                                                              : m_banner->sizeHint().height());
    // The order matters: the top bar is raised last, so the banner slides under it.
    m_banner->raise();
    m_chrome->raise();
}

// Candidates are tried from the top of the page down. A visible banner without its button, as
// during a download, is passed over, and a visible rail is one that has tiles. Null means there is
// nothing to focus.
QWidget *TvHubScreen::firstFocusable() const
{
    if (m_banner->isVisible() && m_banner->actionButton()->isVisible())
        return m_banner->actionButton();
    if (m_hero->playButton()->isVisible())
        return m_hero->playButton();
    for (TvRail *rail : {m_continueRail, m_liveRail, m_moviesRail, m_seriesRail})
        if (rail->isVisible())
            return rail->view();
    return m_empty->isVisible() ? m_empty->signInButton() : nullptr;
}

void TvHubScreen::keyPressEvent(QKeyEvent *event)
{
    // With nothing inside focused yet, the first arrow focuses the first thing to act on.
    if (isArrow(event->key()) && focusWidget() == this) {
        if (QWidget *first = firstFocusable())
            first->setFocus(Qt::TabFocusReason);
        // Accepted even when no target was found, so the arrow does not travel on to a parent
        // widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace velmora
