#include "ui/screens/player/player_screen.h"

#include "data/pip/pip_session.h"

#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "data/guide/epg_index_provider.h"
#include "platform/images/image_loader.h"
#include "data/live/visible_channels.h"
#include "data/player/channel_track_overrides_notifier.h"
#include "data/player/live_tv.h"
#include "data/player/mini_player_notifier.h"
#include "data/player/player_control_rules.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/sources/providers_notifier.h"
#include "data/subtitles/open_subtitles_repo.h"
#include "platform/media/video_surface.h"
#include "platform/net/redact.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/player/api_key_dialog.h"
#include "ui/screens/player/capacity_snack_bar.h"
#include "ui/screens/player/chapter_sheet.h"
#include "ui/screens/player/live_guide_sheet.h"
#include "ui/screens/player/live_info_panel.h"
#include "ui/screens/player/open_subtitles_panel.h"
#include "ui/screens/player/player_controls.h"
#include "ui/screens/player/sleep_sheet.h"
#include "ui/screens/player/track_sheet.h"
#include "ui/screens/player/video_frame.h"
#include "ui/screens/player/zap_banner.h"
#include "ui/theme/text_role.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/widgets/spatial_focus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

using namespace std::chrono_literals;

namespace {

constexpr auto kSeekStep = 10s;
}  // namespace

PlayerScreen::PlayerScreen(ProviderContainer &container, Channel channel, QWidget *parent)
    : PlayerScreen(container, std::move(channel), PlayerSession::Timing{}, parent)
{
}

PlayerScreen::PlayerScreen(ProviderContainer &container, Channel channel, PlayerSession::Timing timing,
                           QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_channelsWatch(container)
    , m_session(new PlayerSession(container, std::move(channel), timing, this))
    , m_layers(new QStackedLayout(this))
    , m_frame(new VideoFrame(this))
    , m_error(plainLabel())
    , m_buffering(new QProgressBar)
{
    setObjectName(QStringLiteral("playerPage"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_layers->setStackingMode(QStackedLayout::StackAll);
    m_layers->setContentsMargins(0, 0, 0, 0);

    auto *messages = new QWidget(this);
    messages->setObjectName(QStringLiteral("playerMessages"));
    messages->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(messages);
    m_error->setObjectName(QStringLiteral("playerError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    setTextRole(m_error, TextRole::Title);
    m_error->hide();
    m_buffering->setObjectName(QStringLiteral("playerBuffering"));
    m_buffering->setRange(0, 0);
    m_buffering->setTextVisible(false);
    m_buffering->hide();
    column->addStretch();
    column->addWidget(m_buffering, 0, Qt::AlignHCenter);
    column->addWidget(m_error);
    column->addStretch();

    // Added bottom first; each later layer is raised above the ones before it.
    m_layers->addWidget(m_frame);
    m_layers->addWidget(messages);
    messages->raise();
    buildControls();

    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideAfter);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_disposed || !isVisible())
            return;
        setControlsVisible(false);
        setFocus();
    });
    m_singleTap.setSingleShot(true);
    m_singleTap.setInterval(QApplication::doubleClickInterval());
    connect(&m_singleTap, &QTimer::timeout, this, &PlayerScreen::toggleControls);
    // The sleep button counts down also while the engine is paused and sends no reports.
    m_sleepTick.setInterval(1s);
    connect(&m_sleepTick, &QTimer::timeout, this, &PlayerScreen::refresh);
    connect(&m_sleep, &SleepTimer::changed, this, [this] {
        if (m_sleep.isRunning())
            m_sleepTick.start();
        else
            m_sleepTick.stop();
        refresh();
    });
    connect(&m_sleep, &SleepTimer::fired, this, [this] {
        if (!m_disposed)
            m_session->player()->pause();
    });

    m_zapBannerTimer.setSingleShot(true);
    m_zapBannerTimer.setInterval(kZapBannerDuration);
    connect(&m_zapBannerTimer, &QTimer::timeout, this, [this] {
        if (m_disposed)
            return;
        m_zapBannerVisible = false;
        if (m_zapBanner)
            m_zapBanner->hide();
    });
    connect(this, &PlayerScreen::zapRequested, this, &PlayerScreen::zap);
    connect(this, &PlayerScreen::liveInfoVisibleChanged, this, &PlayerScreen::showLiveInfoPanel);
    connect(this, &PlayerScreen::liveGuideRequested, this, &PlayerScreen::openLiveGuide);

    m_frame->surface()->setPlayer(m_session->player().get());
    connect(m_session, &PlayerSession::capacityRefused, this, &PlayerScreen::showCapacity);
    connect(m_session, &PlayerSession::openFailed, this, [this](const QString &m) { showFailure(m, true); });
    connect(m_session, &PlayerSession::streamFailed, this, [this](const QString &m) { showFailure(m, false); });
    connect(m_session, &PlayerSession::playingChanged, this, &PlayerScreen::updateKeepAwake);
    connect(m_session, &PlayerSession::chaptersChanged, this, &PlayerScreen::refresh);
    m_session->start();

    // Connected after the session's own handlers, so the session has taken each report first.
    MediaPlayer *player = m_session->player().get();
    connect(player, &MediaPlayer::positionChanged, this, &PlayerScreen::refresh);
    connect(player, &MediaPlayer::durationChanged, this, &PlayerScreen::refresh);
    connect(player, &MediaPlayer::playingChanged, this, &PlayerScreen::refresh);
    connect(player, &MediaPlayer::bufferingChanged, this, &PlayerScreen::refresh);
    connect(player, &MediaPlayer::tracksChanged, this, &PlayerScreen::refresh);
    connect(player, &MediaPlayer::currentTracksChanged, this, &PlayerScreen::refresh);
    m_watch(subtitlePrefsProvider, [this](const auto &) { applySubtitleStyle(); });
    watchLastChannel();
    connectPip();
    maybeShowZapBanner();
    refresh();

    setFocus();
    if (!m_session->isLive())
        requestFocusAfterFrame(m_controls->playButton());
    scheduleHide();
}

PlayerScreen::~PlayerScreen()
{
    dispose();
}

void PlayerScreen::buildControls()
{
    m_controls = new PlayerControls(m_session->channel().name, m_session->isLive(), this);
    m_layers->addWidget(m_controls);
    m_controls->raise();
    new SpatialFocus(m_controls);
    for (QWidget *control : m_controls->focusables())
        control->installEventFilter(this);

    connect(m_controls, &PlayerControls::backPressed, this, [this] {
        if (Router *router = Router::of(this))
            router->pop();
    });
    connect(m_controls, &PlayerControls::goLivePressed, this, &PlayerScreen::goLive);
    connect(m_controls, &PlayerControls::liveGuidePressed, this, &PlayerScreen::liveGuideRequested);
    connect(m_controls, &PlayerControls::lastChannelPressed, this, &PlayerScreen::playLastChannel);
    connect(m_controls, &PlayerControls::chaptersPressed, this, &PlayerScreen::openChaptersSheet);
    connect(m_controls, &PlayerControls::tracksPressed, this, &PlayerScreen::openTracksSheet);
    connect(m_controls, &PlayerControls::pipPressed, this, &PlayerScreen::togglePip);
    connect(m_controls, &PlayerControls::sleepPressed, this, &PlayerScreen::openSleepSheet);
    connect(m_controls, &PlayerControls::openSubtitlesPressed, this, &PlayerScreen::openOpenSubtitles);
    connect(m_controls, &PlayerControls::diagnosticsPressed, this, [this] {
        m_diagnosticsVisible = !m_diagnosticsVisible;
        refresh();
    });
    connect(m_controls, &PlayerControls::miniPlayerPressed, this, &PlayerScreen::openMiniPlayer);
    connect(m_controls, &PlayerControls::playPausePressed, this, [this] {
        m_session->player()->playOrPause();
        scheduleHide();
    });
    connect(m_controls, &PlayerControls::seekBackPressed, this, [this] { seekRelative(-kSeekStep); });
    connect(m_controls, &PlayerControls::seekForwardPressed, this, [this] { seekRelative(kSeekStep); });
    connect(m_controls, &PlayerControls::zapPressed, this, &PlayerScreen::zapRequested);
    connect(m_controls, &PlayerControls::seekRequested, this, [this](std::chrono::milliseconds position) {
        m_session->player()->seek(position);
        scheduleHide();
    });
}

void PlayerScreen::connectPip()
{
    m_pip = new PipSession(this);
    connect(m_pip, &PipSession::changed, this, &PlayerScreen::refresh);
    connect(m_pip, &PipSession::pauseRequested, this, [this] { m_session->player()->pause(); });
    connect(m_pip, &PipSession::resumeRequested, this, [this](qint64 positionMs) {
        m_session->player()->seek(std::chrono::milliseconds(positionMs));
        m_session->player()->play();
    });
    connect(m_pip, &PipSession::messageRequested, this, [this](const QString &text) { showSnackBar(this, text); });
    m_watch.run(m_pip->probe(), {});
}

void PlayerScreen::togglePip()
{
    Q_EMIT pipRequested();
    // The host plays the file or the channel's own address, never the leased one.
    const qint64 positionMs = m_session->player()->state().position.count();
    m_watch.run(m_pip->toggle(m_session->resolveUrl(), positionMs), {});
}

void PlayerScreen::watchLastChannel()
{
    m_watch(recentsProvider, [this](const auto &recents) {
        m_recents = recents.valueOr(QStringList());
        updateLiveGuide();
        updateLastChannel();
    });
    m_watch(providersProvider, [this](const auto &sources) {
        IptvProviderPtr provider;
        for (const IptvProviderPtr &source : sources.valueOr(SourceList()))
            if (source && source->id == channel().providerId)
                provider = source;
        if (provider != m_channelsSource) {
            m_channelsSource = provider;
            m_channelsWatched = false;
            m_channelsWatch.clear();
            m_visible.clear();
        }
        updateLastChannel();
    });
}

void PlayerScreen::updateLastChannel()
{
    const std::optional<QString> id = lastChannelId(m_recents, channel().id);
    // The line-up is only loaded once there is a channel to look for in it, a zap to make or live info.
    if ((id || m_zapBannerVisible || m_liveInfoVisible || m_liveGuide || m_queuedZap != 0) && m_channelsSource
        && !m_channelsWatched) {
        watchLineUp();
        return;
    }
    std::optional<Channel> found;
    if (id) {
        for (const Channel &candidate : m_visible)
            if (candidate.id == *id)
                found = candidate;
    }
    m_lastChannel = found;
    updateLiveInfo();
    refresh();
}

void PlayerScreen::watchLineUp()
{
    m_channelsWatched = true;
    m_channelsWatch(visibleChannelsProvider(m_channelsSource), [this](const auto &channels) {
        m_visible = channels.valueOr(QList<Channel>());
        m_lineUpLoaded = channels.hasValue();
        if (m_liveGuide)
            m_liveGuide->setChannels(channels.value(), redact(channels.errorMessage()));
        // A zap asked for before the line-up was there goes once it is.
        if (channels.hasValue() && m_queuedZap != 0)
            zap(std::exchange(m_queuedZap, 0));
        updateLastChannel();
    });
    if (!m_session->isLive() || !channel().epgChannelId)
        return;
    m_channelsWatch(epgIndexProvider(m_channelsSource), [this](const AsyncValue<EpgIndex> &guide) {
        m_guide = guide.value();
        if (m_liveGuide)
            m_liveGuide->setGuide(m_guide);
        updateNowTitle();
    });
}

void PlayerScreen::updateNowTitle()
{
    std::optional<EpgProgramme> now;
    if (m_guide)
        now = m_guide->nowFor(channel().epgChannelId);
    const QString title = now ? now->title : QString();
    m_controls->setNowTitle(title);
    if (m_zapBanner)
        m_zapBanner->setNowTitle(title);
    updateLiveInfo();
}

void PlayerScreen::showLiveInfoPanel(bool visible)
{
    if (m_disposed || !m_session->isLive())
        return;
    if (!visible) {
        if (m_liveInfo)
            m_liveInfo->hide();
        return;
    }
    if (!m_liveInfo) {
        m_liveInfo = new LiveInfoPanel(channel(), this);
        m_layers->addWidget(m_liveInfo);
        connect(m_liveInfo, &LiveInfoPanel::closePressed, this, &PlayerScreen::hideLiveInfo);
        connect(m_liveInfo, &LiveInfoPanel::channelsPressed, this, &PlayerScreen::liveGuideRequested);
        connect(m_liveInfo, &LiveInfoPanel::tracksPressed, this, &PlayerScreen::openTracksSheet);
        connect(m_liveInfo, &LiveInfoPanel::quadPressed, this, &PlayerScreen::openQuadView);
        connect(m_liveInfo, &LiveInfoPanel::lastChannelPressed, this, [this] {
            if (const std::optional<Channel> last = previousRecentChannel(m_recents, m_visible, channel().id))
                playLiveChannel(*last);
        });
        connect(m_liveInfo, &LiveInfoPanel::favoritePressed, this, [this] {
            m_watch.run(m_watch.notifier(favoritesProvider)->toggle(channel().id),
                        [this](const QString &why) { showSnackBar(this, why); });
        });
        watchFavorites();
        for (QWidget *control : m_liveInfo->findChildren<QWidget *>())
            control->installEventFilter(this);
    }
    m_liveInfo->show();
    m_liveInfo->raise();
    updateLastChannel();
    updateLiveInfo();
    m_liveInfo->favoriteButton()->setFocus();
}

void PlayerScreen::openLiveGuide()
{
    if (m_disposed || !m_session->isLive())
        return;
    cancelHide();
    setControlsVisible(true);
    if (!m_channelsSource) {
        showSnackBar(this, QStringLiteral("Channel provider is unavailable."));
        return;
    }
    std::shared_ptr<ImageLoader> loader;
    try {
        loader = m_watch.value(imageLoaderProvider);
    } catch (const std::exception &) {
        // Without a loader the rows show their glyphs.
    }
    auto *content = new LiveGuideSheet(m_channelsSource->name, channel().id, std::move(loader));
    m_liveGuide = content;
    BottomSheet *sheet = BottomSheet::open(this, content, {.heightFraction = 0.82});
    keepSheet(sheet);
    connect(content, &LiveGuideSheet::closeRequested, sheet, &BottomSheet::dismiss);
    connect(content, &LiveGuideSheet::picked, sheet, [sheet](const QString &id) { sheet->close(id); });
    watchFavorites();
    if (m_lineUpLoaded)
        content->setChannels(m_visible);
    content->setGuide(m_guide);
    updateLiveGuide();
    updateLastChannel();
    const QPointer<PlayerScreen> self(this);
    sheet->onFinished([self](const QVariant &result) {
        if (!self || self->m_disposed)
            return;
        self->scheduleHide();
        const QString id = result.toString();
        if (id.isEmpty() || id == self->channel().id)
            return;
        for (const Channel &candidate : self->m_visible) {
            if (candidate.id == id) {
                // Picked from the guide: no banner.
                if (Router *router = Router::of(self))
                    router->replace(routes::play, candidate);
                return;
            }
        }
    });
}

void PlayerScreen::watchFavorites()
{
    // Only the panel and the guide sheet show them; watched from the first of them on.
    if (m_favoritesWatched)
        return;
    m_favoritesWatched = true;
    m_watch(favoritesProvider, [this](const AsyncValue<QStringList> &favorites) {
        m_favorites = favorites.valueOr(QStringList());
        updateLiveInfo();
        updateLiveGuide();
    });
}

LiveGuideSheet *PlayerScreen::liveGuideSheet() const
{
    return m_liveGuide;
}

void PlayerScreen::updateLiveGuide()
{
    if (m_liveGuide)
        m_liveGuide->setLists(m_favorites, m_recents);
}

void PlayerScreen::updateLiveInfo()
{
    if (!m_liveInfo)
        return;
    LiveInfoView view;
    if (m_guide) {
        view.now = m_guide->nowFor(channel().epgChannelId);
        view.next = m_guide->nextFor(channel().epgChannelId);
    }
    view.favourite = m_favorites.contains(channel().id);
    view.hasLastChannel = previousRecentChannel(m_recents, m_visible, channel().id).has_value();
    m_liveInfo->setView(view);
}

void PlayerScreen::openQuadView()
{
    if (m_visible.isEmpty())
        return;
    QuadViewArgs args;
    args.channels = m_visible;
    for (qsizetype i = 0; i < m_visible.size(); ++i) {
        if (m_visible[i].id == channel().id) {
            args.initialIndex = int(i);
            break;
        }
    }
    if (Router *router = Router::of(this))
        router->push(routes::quad, args);
}

void PlayerScreen::zap(int delta)
{
    if (m_disposed || !m_session->isLive())
        return;
    if (!m_channelsWatched) {
        m_queuedZap = delta;
        updateLastChannel();
        return;
    }
    const std::optional<Channel> target = zapTarget(m_visible, channel().id, delta);
    if (target)
        playLiveChannel(*target);
}

void PlayerScreen::playLiveChannel(const Channel &target)
{
    if (target.id == channel().id)
        return;
    setPendingZapChannelId(target.id);
    if (Router *router = Router::of(this))
        router->replace(routes::play, target);
}

void PlayerScreen::maybeShowZapBanner()
{
    if (!m_session->isLive() || !takePendingZap(channel().id))
        return;
    m_zapBannerTimer.stop();
    if (!m_zapBanner) {
        m_zapBanner = new ZapBanner(channel(), this);
        m_layers->addWidget(m_zapBanner);
    }
    m_zapBannerVisible = true;
    m_zapBanner->show();
    m_zapBanner->raise();
    updateNowTitle();
    updateLastChannel();
    m_zapBannerTimer.start();
}

void PlayerScreen::playLastChannel()
{
    if (!m_lastChannel)
        return;
    if (Router *router = Router::of(this))
        router->replace(routes::play, *m_lastChannel);
}

QString PlayerScreen::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void PlayerScreen::refresh()
{
    if (m_disposed)
        return;
    const MediaPlayerState &state = m_session->player()->state();
    PlayerControlsView view;
    view.live = m_session->isLive();
    view.playing = m_session->isPlaying();
    view.position = state.position;
    view.duration = state.duration;
    view.behindLive = isBehindLive(view.live, view.position, view.duration);
    view.hasChapters = !m_session->chapters().isEmpty();
    view.sleepRunning = m_sleep.isRunning();
    view.sleepTooltip = sleepTooltip(m_sleep.remaining());
    view.diagnosticsVisible = m_diagnosticsVisible;
    view.pipSupported = m_pip && m_pip->isSupported();
    view.pipActive = m_pip && m_pip->isActive();
    m_controls->setView(view);
    m_controls->setLastChannel(m_lastChannel ? m_lastChannel->name : QString());
    m_buffering->setVisible(m_session->isBuffering());
}

void PlayerScreen::applySubtitleStyle()
{
    const auto prefs = m_watch.value(subtitlePrefsProvider);
    // While the preferences load, the defaults apply.
    const SubtitlePrefs style = prefs.valueOr(SubtitlePrefs{});
    const std::shared_ptr<MediaPlayer> player = m_session->player();
    for (const auto &[name, value] : subtitleStyleOptions(style))
        m_watch.run(player->setProperty(name, value), {});
}

void PlayerScreen::setCovered(bool covered)
{
    m_session->setCovered(covered);
}

void PlayerScreen::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_hideTimer.stop();
    m_zapBannerTimer.stop();
    m_singleTap.stop();
    m_sleep.set(std::nullopt);
    m_sleepTick.stop();
    // A sheet belongs to this page: it does not outlive it over the next one.
    if (m_sheet && !m_sheet->isFinished())
        m_sheet->dismiss();
    // The view lets go of the player first, so its render context is gone before the core goes.
    m_frame->surface()->setPlayer(nullptr);
    if (m_pip)
        m_pip->dispose();
    m_session->dispose();
    m_awake.release();
}

void PlayerScreen::showCapacity(const QString &message)
{
    showCapacityRefusal(this, message);
}

void PlayerScreen::showFailure(const QString &message, bool alsoSnackBar)
{
    m_error->setText(message);
    m_error->show();
    m_awake.release();
    if (alsoSnackBar)
        showSnackBar(this, message);
}

void PlayerScreen::updateKeepAwake(bool playing)
{
    if (!playing) {
        m_awake.release();
        return;
    }
    if (m_awake.isHeld())
        return;
    const std::shared_ptr<KeepAwake> keepAwake = m_watch.value(keepAwakeProvider);
    if (keepAwake)
        m_awake = keepAwake->hold(QStringLiteral("Playing video"));
}

}  // namespace velmora
