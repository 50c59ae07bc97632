// The player page's input: the key table, the back guard, the controls' auto-hide and the clicks on the video.

#include "data/player/mini_player_notifier.h"
#include "data/player/playback_hand_over.h"
#include "data/player/playback_session.h"
#include "platform/media/video_surface.h"
#include "data/player/player_control_rules.h"
#include "ui/router/router.h"
#include "ui/screens/player/controls_auto_hide.h"
#include "ui/screens/player/player_controls.h"
#include "ui/screens/player/player_screen.h"
#include "ui/screens/player/video_frame.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QAbstractButton>
#include <QToolButton>

namespace velmora {

bool PlayerScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void PlayerScreen::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event))
        event->accept();
    else
        event->ignore();
}

bool PlayerScreen::handleKey(QKeyEvent *event)
{
    if (m_disposed || event->isAutoRepeat())
        return false;
    PlayerKeyContext context;
    context.live = playsLive();
    context.rootFocused = !focusWidget() || focusWidget() == this;
    context.controlsVisible = controlsVisible();
    context.liveInfoVisible = m_liveInfoVisible;
    context.diagnosticsVisible = m_diagnosticsVisible;
    const std::shared_ptr<MediaPlayer> &player = m_playback->player();
    switch (playerKeyAction(context, event->key())) {
    case PlayerKeyAction::ignored:
    case PlayerKeyAction::deferred:
        return false;
    case PlayerKeyAction::handled:
        return true;
    case PlayerKeyAction::back:
        if (!handleBackIntent()) {
            if (Router *router = Router::of(this))
                router->maybePop();
        }
        return true;
    case PlayerKeyAction::playPause:
        if (!reopenHeldStream())
            player->playOrPause();
        scheduleHide();
        return true;
    case PlayerKeyAction::play:
        if (!reopenHeldStream())
            player->play();
        scheduleHide();
        return true;
    case PlayerKeyAction::pause:
        player->pause();
        scheduleHide();
        return true;
    case PlayerKeyAction::openLiveGuide:
        Q_EMIT liveGuideRequested();
        return true;
    case PlayerKeyAction::toggleLiveInfo:
        toggleLiveInfo();
        return true;
    case PlayerKeyAction::zapPrevious:
        Q_EMIT zapRequested(-1);
        return true;
    case PlayerKeyAction::zapNext:
        Q_EMIT zapRequested(1);
        return true;
    case PlayerKeyAction::seekBack:
        seekRelative(-std::chrono::seconds(10));
        return true;
    case PlayerKeyAction::seekForward:
        seekRelative(std::chrono::seconds(10));
        return true;
    case PlayerKeyAction::toggleControls:
        toggleControls();
        return true;
    }
    return false;
}

bool PlayerScreen::allowsPop() const
{
    return !m_liveInfoVisible && !controlsVisible();
}

void PlayerScreen::backRefused()
{
    handleBackIntent();
}

bool PlayerScreen::handleBackIntent()
{
    if (m_liveInfoVisible) {
        hideLiveInfo();
        return true;
    }
    if (controlsVisible()) {
        cancelHide();
        setControlsVisible(false);
        setFocus();
        return true;
    }
    return false;
}

bool PlayerScreen::controlsVisible() const
{
    return m_autoHide->isShown();
}

bool PlayerScreen::isHidePending() const
{
    return m_autoHide->isPending();
}

void PlayerScreen::setHideDelay(std::chrono::milliseconds delay)
{
    m_autoHide->setDelay(delay);
}

void PlayerScreen::scheduleHide()
{
    if (!m_disposed)
        m_autoHide->schedule();
}

void PlayerScreen::cancelHide()
{
    m_autoHide->cancel();
}

void PlayerScreen::setControlsVisible(bool visible)
{
    m_autoHide->setShown(visible);
}

void PlayerScreen::toggleControls()
{
    cancelHide();
    setControlsVisible(!controlsVisible());
    if (controlsVisible()) {
        requestFocusAfterFrame(m_controls->playButton());
        scheduleHide();
    } else {
        setFocus();
    }
}

void PlayerScreen::toggleLiveInfo()
{
    if (!playsLive())
        return;
    cancelHide();
    m_liveInfoVisible = !m_liveInfoVisible;
    if (m_liveInfoVisible) {
        setControlsVisible(true);
    } else {
        setFocus();
        scheduleHide();
    }
    // The panel itself takes focus for its first action when it is shown.
    Q_EMIT liveInfoVisibleChanged(m_liveInfoVisible);
}

void PlayerScreen::hideLiveInfo()
{
    if (!m_liveInfoVisible)
        return;
    m_liveInfoVisible = false;
    setFocus();
    scheduleHide();
    Q_EMIT liveInfoVisibleChanged(false);
}

void PlayerScreen::requestFocusAfterFrame(QWidget *target)
{
    const QPointer<PlayerScreen> self(this);
    const QPointer<QWidget> wanted(target);
    QMetaObject::invokeMethod(
        this,
        [self, wanted] {
            if (!self || self->m_disposed || !wanted || !Router::isTopRoute(self))
                return;
            if (wanted->isVisible() && wanted->isEnabled() && wanted->focusPolicy() != Qt::NoFocus)
                wanted->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void PlayerScreen::seekRelative(std::chrono::milliseconds delta)
{
    const MediaPlayerState &state = m_playback->player()->state();
    m_playback->player()->seek(seekTarget(state.position, delta, state.duration));
    scheduleHide();
}

void PlayerScreen::goLive()
{
    // The host's window plays the stream meanwhile; it comes back at the live edge.
    if (m_playback->isSuspended())
        return;
    // The reopened stream starts at the live edge: what the engine buffered before is forgotten.
    m_engineLag = std::chrono::milliseconds(0);
    const std::optional<StreamLease> &lease = m_session->lease();
    QString source = lease ? lease->url : m_session->resolveUrl();
    const QPointer<PlayerScreen> self(this);
    const std::shared_ptr<MediaPlayer> player = m_playback->player();
    m_watch.run(
        [](QPointer<PlayerScreen> screen, std::shared_ptr<MediaPlayer> engine, QString url) -> QCoro::Task<> {
            co_await engine->open(url);
            if (screen && !screen->m_disposed)
                screen->scheduleHide();
        }(self, player, source),
        {});
}

void PlayerScreen::openMiniPlayer()
{
    if (m_disposed)
        return;
    // The stream goes on in the corner once the host's window has let go of it.
    if (afterPipEnds([](PlayerScreen &page) { page.openMiniPlayer(); }))
        return;
    // The stream goes on in the mini player: its engine and lease move over, so a pool with one free
    // connection serves it and the picture does not start again. The view lets go of the engine first,
    // since an engine renders into one view at a time; the hand-off ends this page's hold on it, and with
    // it every link from the engine to the page.
    const Channel shown = channel();
    // Closed by the sleep timer with the host's window: it goes on in the corner, paused where it stands.
    if (m_playback->isHeldClosed())
        m_playback->resumeStream(std::nullopt, false);
    m_frame->surface()->setPlayer(nullptr);
    m_watch.value(playbackHandOverProvider)->park(m_playback->handOff());
    m_watch.notifier(miniPlayerProvider)->show(shown);
    Router *router = Router::of(this);
    // A page that cannot go still lets go of everything it held.
    if (!router || !router->pop())
        dispose();
}

void PlayerScreen::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    // Hidden bars take no click: the button that would be under the pointer is not what the user saw.
    if (!controlsVisible()) {
        setControlsVisible(true);
        scheduleHide();
        return;
    }
    // A film waits to see whether a second tap follows; live has no double tap.
    if (playsLive())
        toggleControls();
    else if (!m_singleTap.isActive())
        m_singleTap.start();
}

void PlayerScreen::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (playsLive() || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_singleTap.stop();
    m_swallowRelease = true;
    const bool back = event->position().x() < width() / 2.0;
    seekRelative(back ? -std::chrono::milliseconds(10000) : std::chrono::milliseconds(10000));
}

}  // namespace velmora
