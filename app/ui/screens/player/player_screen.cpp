#include "ui/screens/player/player_screen.h"

#include "data/favorites/favorites_notifier.h"
#include "data/pip/pip_session.h"
#include "data/player/engine_binding.h"
#include "data/player/playback_hand_over.h"
#include "data/player/live_tv.h"
#include "data/player/playback_session.h"
#include "data/player/player_control_rules.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/subtitles/open_subtitles_repo.h"
#include "platform/images/image_loader.h"
#include "platform/media/video_surface.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/player/capacity_snack_bar.h"
#include "ui/screens/player/controls_auto_hide.h"
#include "ui/screens/player/failure_card.h"
#include "ui/screens/player/live_companion.h"
#include "ui/screens/player/live_guide_sheet.h"
#include "ui/screens/player/live_info_panel.h"
#include "ui/screens/player/player_controls.h"
#include "ui/screens/player/video_frame.h"
#include "ui/screens/player/zap_banner.h"
#include "ui/screens/player/zap_cover.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/widgets/spatial_focus.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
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
    , m_timing(timing)
    , m_playback(new PlaybackSession(container, PlaybackSurface::full, PlayerSession::playbackTiming(timing), this))
    , m_live(new LiveCompanion(container, channel, this))
    , m_autoHide(new ControlsAutoHide(this, kHideAfter))
    , m_layers(new QStackedLayout(this))
    , m_frame(new VideoFrame(this))
    , m_cover(new ZapCover(m_frame->surface(), this))
    , m_failure(new FailureCard(this))
    , m_buffering(new Spinner(tokens::pageSpinner))
{
    setObjectName(QStringLiteral("playerPage"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    buildLayers();
    buildControls();
    buildSkipLayer();
    buildFailureCard();
    buildTimers();
    // Opened from the mini player: its stream goes on here.
    if (std::optional<PlayingStream> handed = m_watch.value(playbackHandOverProvider)->take(channel.id))
        m_playback->adopt(std::move(*handed));
    m_frame->surface()->setPlayer(m_playback->ensurePlayer(channel).get());
    wireEngine();
    wireControls();
    wireCompanion();
    startSession(channel);
    enrolWithItsProfile();
    m_watch(subtitlePrefsProvider, [this](const auto &) { applySubtitleStyle(); });
    m_watch(openSubtitlesProvider, [this](const AsyncValue<std::shared_ptr<OpenSubtitlesRepo>> &repo) {
        const auto *loaded = repo.valueOrNull();
        m_controls->setSubtitleSearchOffered(loaded && (*loaded)->hasServiceAddress());
    });
    connectPip();
    m_live->maybeShowZapBanner();
    refresh();

    setFocus();
    if (!playsLive())
        requestFocusAfterFrame(m_controls->playButton());
    scheduleHide();
}

PlayerScreen::~PlayerScreen()
{
    dispose();
}

void PlayerScreen::buildLayers()
{
    m_layers->setStackingMode(QStackedLayout::StackAll);
    m_layers->setContentsMargins(0, 0, 0, 0);
    auto *messages = new QWidget(this);
    messages->setObjectName(QStringLiteral("playerMessages"));
    messages->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(messages);
    m_buffering->setObjectName(QStringLiteral("playerBuffering"));
    m_buffering->hide();
    column->addStretch();
    column->addWidget(m_buffering, 0, Qt::AlignHCenter);
    column->addStretch();
    // Added bottom first; each later layer is raised above the ones before it.
    m_layers->addWidget(m_frame);
    m_layers->addWidget(m_cover);
    m_cover->hide();
    m_layers->addWidget(messages);
    messages->raise();
}

// Above the bars: its own Back and Retry are the way on.
void PlayerScreen::buildFailureCard()
{
    m_layers->addWidget(m_failure);
    m_failure->hide();
    connect(m_failure, &FailureCard::retryPressed, this, &PlayerScreen::retry);
    connect(m_failure, &FailureCard::backPressed, this, [this] {
        if (Router *router = Router::of(this))
            router->popPage(this);
    });
}

void PlayerScreen::buildTimers()
{
    connect(m_autoHide, &ControlsAutoHide::shownChanged, m_controls, &PlayerControls::setShown);
    connect(m_autoHide, &ControlsAutoHide::timedOut, this, [this] { setFocus(); });
    m_autoHide->setHold([this] { return m_sheet && !m_sheet->isFinished(); });
    m_singleTap.setSingleShot(true);
    m_singleTap.setInterval(QApplication::doubleClickInterval());
    connect(&m_singleTap, &QTimer::timeout, this, &PlayerScreen::toggleControls);
    m_spinnerGrace.setSingleShot(true);
    m_spinnerGrace.setInterval(kSpinnerGrace);
    connect(&m_spinnerGrace, &QTimer::timeout, this, [this] {
        if (!m_disposed && m_session && m_session->isBuffering() && m_failure->isHidden())
            m_buffering->show();
    });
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
    // What plays stops: the floating window too, which leaves the stream paused where it got to.
    connect(&m_sleep, &SleepTimer::fired, this, [this] {
        if (m_disposed)
            return;
        if (m_pip->isEngaged())
            m_pip->endPaused();
        else
            m_playback->player()->pause();
    });
}

void PlayerScreen::buildControls()
{
    m_controls = new PlayerControls(m_live->channel().name, playsAsLive(m_live->channel()), this);
    m_layers->addWidget(m_controls);
    m_controls->raise();
    new SpatialFocus(m_controls);
    for (QWidget *control : m_controls->focusables())
        control->installEventFilter(this);
}

void PlayerScreen::wireControls()
{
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
    connect(m_controls, &PlayerControls::diagnosticsPressed, this,
            [this] { setDiagnosticsVisible(!m_diagnosticsVisible); });
    connect(m_controls, &PlayerControls::miniPlayerPressed, this, &PlayerScreen::openMiniPlayer);
    connect(m_controls, &PlayerControls::playPausePressed, this, [this] {
        if (!reopenHeldStream())
            m_playback->player()->playOrPause();
        scheduleHide();
    });
    connect(m_controls, &PlayerControls::seekBackPressed, this, [this] { seekRelative(-kSeekStep); });
    connect(m_controls, &PlayerControls::seekForwardPressed, this, [this] { seekRelative(kSeekStep); });
    connect(m_controls, &PlayerControls::zapPressed, this, &PlayerScreen::zapRequested);
    connect(m_controls, &PlayerControls::seekRequested, this, [this](std::chrono::milliseconds position) {
        m_playback->player()->seek(position);
        scheduleHide();
    });
}

void PlayerScreen::wireCompanion()
{
    connect(this, &PlayerScreen::zapRequested, this, &PlayerScreen::zap);
    connect(this, &PlayerScreen::liveInfoVisibleChanged, this, &PlayerScreen::showLiveInfoPanel);
    connect(this, &PlayerScreen::liveGuideRequested, this, &PlayerScreen::openLiveGuide);
    connect(m_live, &LiveCompanion::switchRequested, this, &PlayerScreen::switchChannel);
    connect(m_live, &LiveCompanion::zapBannerChanged, this, &PlayerScreen::showZapBanner);
    connect(m_live, &LiveCompanion::changed, this, [this] {
        updateNowTitle();
        updateLiveGuide();
        refresh();
    });
    connect(m_live, &LiveCompanion::lineUpChanged, this, [this] {
        if (m_liveGuide && (m_live->isLineUpLoaded() || !m_live->lineUpError().isEmpty()))
            m_liveGuide->setChannels(m_live->isLineUpLoaded() ? std::optional(m_live->visibleChannels()) : std::nullopt,
                                     m_live->lineUpError());
    });
    connect(m_live, &LiveCompanion::guideChanged, this, [this] {
        if (m_liveGuide)
            m_liveGuide->setGuide(m_live->guide());
    });
}

// Connected once for the page: the engine stays across channels. Each report reaches the session first,
// and only reports of the channel playing now arrive, so the cover lifts on its picture alone. The binding
// goes when the engine is handed to the mini player or released, and these links with it.
void PlayerScreen::wireEngine()
{
    EngineBinding *engine = m_playback->binding();
    connect(engine, &EngineBinding::bufferingChanged, this, &PlayerScreen::trackEngineLag);
    connect(engine, &EngineBinding::positionChanged, this, &PlayerScreen::refresh);
    connect(engine, &EngineBinding::durationChanged, this, &PlayerScreen::refresh);
    connect(engine, &EngineBinding::playingChanged, this, &PlayerScreen::refresh);
    connect(engine, &EngineBinding::bufferingChanged, this, &PlayerScreen::refresh);
    connect(engine, &EngineBinding::tracksChanged, this, &PlayerScreen::refresh);
    connect(engine, &EngineBinding::currentTracksChanged, this, &PlayerScreen::refresh);
    connect(engine, &EngineBinding::completedChanged, this, &PlayerScreen::refresh);
    connect(engine, &EngineBinding::pictureStarted, m_cover, &ZapCover::lift);
}

// What the engine's own waits add to the distance from the end does not make the stream "behind live".
void PlayerScreen::trackEngineLag(bool buffering)
{
    const MediaPlayerState &state = m_playback->player()->state();
    const auto lag = std::max(state.duration - state.position, std::chrono::milliseconds(0));
    if (buffering) {
        m_lagBeforeBuffering = lag;
    } else if (m_lagBeforeBuffering) {
        m_engineLag += std::max(lag - *std::exchange(m_lagBeforeBuffering, std::nullopt), std::chrono::milliseconds(0));
    }
}

void PlayerScreen::startSession(const Channel &channel)
{
    m_engineLag = std::chrono::milliseconds(0);
    m_lagBeforeBuffering.reset();
    m_session = new PlayerSession(m_watch.container(), *m_playback, channel, m_timing, this);
    connect(m_session, &PlayerSession::capacityRefused, this, &PlayerScreen::showCapacity);
    connect(m_session, &PlayerSession::openFailed, this, [this](const QString &m) { showFailure(m, true); });
    connect(m_session, &PlayerSession::streamFailed, this, [this](const QString &m) { showFailure(m, false); });
    connect(m_session, &PlayerSession::playingChanged, this, &PlayerScreen::updateKeepAwake);
    connect(m_session, &PlayerSession::chaptersChanged, this, &PlayerScreen::refresh);
    connect(m_session, &PlayerSession::bufferingChanged, this, &PlayerScreen::refresh);
    m_session->start();
}

void PlayerScreen::switchChannel(const Channel &target)
{
    if (m_disposed || target.id == channel().id)
        return;
    // The host's window lets go of the channel playing before the next one opens anywhere.
    if (afterPipEnds([target](PlayerScreen &page) { page.switchChannel(target); }))
        return;
    if (!playsLive() || !playsAsLive(target)) {
        if (Router *router = Router::of(this))
            router->replace(routes::play, target);
        return;
    }
    restartSession(target);
    // The old channel's picture goes at once; the cover and the banner name the next one while it opens.
    m_cover->cover(target, images());
    m_live->maybeShowZapBanner();
    updateNowTitle();
    refresh();
    setFocus();
    scheduleHide();
}

// The old session saves, sends its last event and lets its lease go; the engine stays, and the new stream
// replaces the old one in it without waiting for it to stop.
void PlayerScreen::restartSession(const Channel &target)
{
    const Channel next = target;  // target may be the old session's own
    PlayerSession *old = std::exchange(m_session, nullptr);
    disconnect(old, nullptr, this, nullptr);
    old->dispose();
    old->deleteLater();
    resetPageState();
    m_live->setChannel(next);
    m_controls->setTitle(next.name);
    startSession(next);
}

void PlayerScreen::retry()
{
    if (m_disposed)
        return;
    restartSession(channel());
    refresh();
    setFocus();
    scheduleHide();
}

// What a fresh page starts with: controls shown, no overlay, no sheet, no sleep timer, no old failure.
void PlayerScreen::resetPageState()
{
    if (m_sheet && !m_sheet->isFinished())
        m_sheet->dismiss();
    m_liveInfoVisible = false;
    if (m_liveInfo) {
        m_liveInfo->deleteLater();
        m_liveInfo = nullptr;
    }
    m_live->hideZapBanner();
    setDiagnosticsVisible(false);
    m_introAutoSkipped = m_upNextDismissed = m_upNextAutoplayed = false;
    m_upNextCreditsEnd.reset();
    m_upNextChannel.reset();
    m_introSkipPending.reset();
    m_sleep.set(std::nullopt);
    m_failure->hide();
    setControlsVisible(true);
}

// The session stops this page's stream while the host plays it and opens it again when the host lets go.
void PlayerScreen::connectPip()
{
    m_pip = new PipSession(*m_playback, this);
    connect(m_pip, &PipSession::changed, this, &PlayerScreen::refresh);
    connect(m_pip, &PipSession::messageRequested, this, [this](const QString &text) { showSnackBar(this, text); });
    // Quiet by design: a host that cannot say whether it has picture-in-picture simply offers none.
    m_watch.runQuietly(m_pip->probe());
}

bool PlayerScreen::afterPipEnds(std::function<void(PlayerScreen &)> step)
{
    if (!m_pip->isEngaged())
        return false;
    const QPointer<PlayerScreen> self(this);
    m_pip->end([self, step = std::move(step)] {
        if (self)
            step(*self);
    });
    return true;
}

bool PlayerScreen::reopenHeldStream()
{
    if (!m_playback->isHeldClosed())
        return false;
    m_playback->resumeStream(std::nullopt, true);
    return true;
}

void PlayerScreen::togglePip()
{
    Q_EMIT pipRequested();
    // The host plays the file or the channel's own address, never the leased one.
    m_watch.run(m_pip->toggle(m_session->resolveUrl()),
                [this](const QString &why) { showSnackBar(this, QStringLiteral("Picture-in-picture failed: ") + why); });
}

const LineUp &PlayerScreen::visibleChannels() const
{
    return m_live->visibleChannels();
}

bool PlayerScreen::zapBannerVisible() const
{
    return m_live->isZapBannerVisible();
}

void PlayerScreen::showZapBanner(bool visible)
{
    if (m_disposed)
        return;
    if (!visible) {
        if (m_zapBanner)
            m_zapBanner->hide();
        return;
    }
    // Made for each channel: it names the one just switched to.
    delete m_zapBanner;
    m_zapBanner = new ZapBanner(channel(), images(), this);
    m_layers->addWidget(m_zapBanner);
    m_zapBanner->setNowTitle(m_live->nowTitle());
    m_zapBanner->show();
    m_zapBanner->raise();
}

void PlayerScreen::updateNowTitle()
{
    const QString title = m_live->nowTitle();
    m_controls->setNowTitle(title);
    if (m_zapBanner)
        m_zapBanner->setNowTitle(title);
    updateLiveInfo();
}

void PlayerScreen::showLiveInfoPanel(bool visible)
{
    if (m_disposed || !playsLive())
        return;
    if (!visible) {
        if (m_liveInfo)
            m_liveInfo->hide();
        return;
    }
    if (!m_liveInfo)
        buildLiveInfoPanel();
    m_liveInfo->show();
    m_liveInfo->raise();
    updateLiveInfo();
    m_liveInfo->favoriteButton()->setFocus();
}

void PlayerScreen::buildLiveInfoPanel()
{
    m_liveInfo = new LiveInfoPanel(channel(), images(), this);
    m_layers->addWidget(m_liveInfo);
    connect(m_liveInfo, &LiveInfoPanel::closePressed, this, &PlayerScreen::hideLiveInfo);
    connect(m_liveInfo, &LiveInfoPanel::channelsPressed, this, &PlayerScreen::liveGuideRequested);
    connect(m_liveInfo, &LiveInfoPanel::tracksPressed, this, &PlayerScreen::openTracksSheet);
    connect(m_liveInfo, &LiveInfoPanel::quadPressed, this, &PlayerScreen::openQuadView);
    connect(m_liveInfo, &LiveInfoPanel::lastChannelPressed, this, [this] {
        if (const std::optional<Channel> last = m_live->previousRecent())
            m_live->playLiveChannel(*last);
    });
    connect(m_liveInfo, &LiveInfoPanel::favoritePressed, this, [this] {
        m_watch.run(m_watch.notifier(favoritesProvider)->toggle(channel().id),
                    [this](const QString &why) { showSnackBar(this, why); });
    });
    m_live->watchFavorites();
    m_live->needLineUp();
    for (QWidget *control : m_liveInfo->findChildren<QWidget *>())
        control->installEventFilter(this);
}

void PlayerScreen::updateLiveInfo()
{
    if (!m_liveInfo)
        return;
    LiveInfoView view;
    view.now = m_live->nowProgramme();
    view.next = m_live->nextProgramme();
    view.favourite = m_live->isFavorite();
    view.hasLastChannel = m_live->previousRecent().has_value();
    view.behindLive = behindLive();
    m_liveInfo->setView(view);
}

bool PlayerScreen::behindLive() const
{
    const MediaPlayerState &state = m_playback->player()->state();
    return isBehindLive(playsLive(), state.position, state.duration, m_engineLag);
}

// Without a loader the guide's rows show their glyphs and the zap cover stays black.
std::shared_ptr<ImageLoader> PlayerScreen::images()
{
    try {
        return m_watch.value(imageLoaderProvider);
    } catch (const std::exception &) {
        return nullptr;
    }
}

void PlayerScreen::openLiveGuide()
{
    if (m_disposed || !playsLive())
        return;
    cancelHide();
    setControlsVisible(true);
    if (!m_live->source()) {
        showSnackBar(this, QStringLiteral("Channel provider is unavailable."));
        return;
    }
    auto *content = new LiveGuideSheet(m_live->source()->name, channel().id, images());
    m_liveGuide = content;
    BottomSheet *sheet = BottomSheet::open(this, content, {.heightFraction = 0.82});
    keepSheet(sheet);
    connect(content, &LiveGuideSheet::closeRequested, sheet, &BottomSheet::dismiss);
    connect(content, &LiveGuideSheet::picked, sheet, [sheet](const QString &id) { sheet->close(id); });
    m_live->watchFavorites();
    m_live->needLineUp();
    if (m_live->isLineUpLoaded())
        content->setChannels(m_live->visibleChannels());
    content->setGuide(m_live->guide());
    updateLiveGuide();
    const QPointer<PlayerScreen> self(this);
    sheet->onFinished([self](const QVariant &result) {
        if (!self || self->m_disposed)
            return;
        self->scheduleHide();
        const QString id = result.toString();
        if (id.isEmpty() || id == self->channel().id)
            return;
        for (const Channel &candidate : self->m_live->visibleChannels()) {
            // Picked from the guide: no banner.
            if (candidate.id == id)
                return self->switchChannel(candidate);
        }
    });
}

LiveGuideSheet *PlayerScreen::liveGuideSheet() const
{
    return m_liveGuide;
}

void PlayerScreen::updateLiveGuide()
{
    if (m_liveGuide)
        m_liveGuide->setLists(m_live->favorites(), m_live->recents());
}

void PlayerScreen::openQuadView()
{
    const std::optional<QuadViewArgs> args = m_live->quadArgs();
    if (!args)
        return;
    if (Router *router = Router::of(this))
        router->push(routes::quad, *args);
}

void PlayerScreen::zap(int delta)
{
    if (!m_disposed)
        m_live->zap(delta);
}

void PlayerScreen::playLiveChannel(const Channel &target)
{
    if (!m_disposed)
        m_live->playLiveChannel(target);
}

void PlayerScreen::playLastChannel()
{
    if (const std::optional<Channel> last = m_live->lastChannel())
        switchChannel(*last);
}

QString PlayerScreen::errorText() const
{
    return m_failure->isHidden() ? QString() : m_failure->reasonText();
}

void PlayerScreen::refresh()
{
    if (m_disposed || !m_session)
        return;
    const MediaPlayerState &state = m_playback->player()->state();
    PlayerControlsView view;
    view.live = playsLive();
    // The engine stops and starts again under the zap cover; the button keeps the picture's intent meanwhile.
    view.playing = m_session->isPlaying() || (pictureCovered() && m_failure->isHidden());
    view.position = m_playback->position();
    view.duration = state.duration;
    view.behindLive = behindLive();
    view.hasChapters = !m_session->chapters().isEmpty();
    view.sleepRunning = m_sleep.isRunning();
    view.sleepTooltip = sleepTooltip(m_sleep.remaining());
    view.diagnosticsVisible = m_diagnosticsVisible;
    view.pipSupported = m_pip && m_pip->isSupported();
    view.pipActive = m_pip && m_pip->isActive();
    m_controls->setView(view);
    const std::optional<Channel> &last = m_live->lastChannel();
    m_controls->setLastChannel(last ? last->name : QString());
    updateBuffering();
    if (m_liveInfo && !m_liveInfo->isHidden())
        updateLiveInfo();
    updateSkipLayer(state.position.count(), state.duration.count(), state.completed);
    updateDiagnostics();
}

// Shown once the wait has lasted the grace; each turn of the spinner also composes the window again.
void PlayerScreen::updateBuffering()
{
    const bool waiting = m_session && m_session->isBuffering() && m_failure->isHidden();
    if (!waiting) {
        m_spinnerGrace.stop();
        m_buffering->hide();
    } else if (m_buffering->isHidden() && !m_spinnerGrace.isActive()) {
        m_spinnerGrace.start();
    }
}

void PlayerScreen::applySubtitleStyle()
{
    const auto prefs = m_watch.value(subtitlePrefsProvider);
    // While the preferences load, the defaults apply.
    const SubtitlePrefs style = prefs.valueOr(SubtitlePrefs{});
    const std::shared_ptr<MediaPlayer> player = m_playback->player();
    for (const auto &[name, value] : subtitleStyleOptions(style))
        // Quiet by design: an option the engine refuses leaves its default look, which still reads well.
        m_watch.runQuietly(player->setProperty(name, value));
}

bool PlayerScreen::pictureCovered() const
{
    return !m_cover->isHidden();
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
    m_profileEnrolment.reset();
    m_autoHide->stop();
    m_live->hideZapBanner();
    m_singleTap.stop();
    m_sleep.set(std::nullopt);
    m_sleepTick.stop();
    // A sheet belongs to this page: it does not outlive it over the next one.
    if (m_sheet && !m_sheet->isFinished())
        m_sheet->dismiss();
    cutLinks();
    // The view lets go of the player first, so its render context is gone before the core goes.
    m_frame->surface()->setPlayer(nullptr);
    // Only the host's window knows where it has got to: the session waits for it to say.
    if (m_pip && m_pip->isActive()) {
        m_pip->dispose(m_session->disposeWhileElsewhere());
    } else {
        if (m_pip)
            m_pip->dispose();
        m_session->dispose();
    }
    m_playback->release();
    m_awake.release();
}

// The page itself is deleted only on the next turn: nothing the page let go of may reach it after this. The
// engine's reports come through the binding, which goes with the engine's release.
void PlayerScreen::cutLinks()
{
    const QObject *senders[] = {m_playback->binding(), m_playback, m_session, m_live, m_pip};
    for (const QObject *sender : senders) {
        if (sender)
            disconnect(sender, nullptr, this, nullptr);
    }
    m_watch.clear();
}

void PlayerScreen::showCapacity(const QString &message)
{
    showCapacityRefusal(this, message);
}

void PlayerScreen::showFailure(const QString &message, bool alsoSnackBar)
{
    m_failure->setFailure(channel().name, message);
    m_spinnerGrace.stop();
    m_buffering->hide();
    m_failure->show();
    m_failure->raise();
    focusIfTopRoute(m_failure->retryButton());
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
