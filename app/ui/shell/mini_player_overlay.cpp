/*
 * Shows the channel held by miniPlayerProvider in a small draggable window and keeps one playback
 * session in step with it. A new value enters at follow(), which starts a stream through swapTo()
 * or takes it down through disposePlayer(). Reports from the engine binding, linked in
 * wireEngine(), end in the footer or the failure panel. The close buttons and openFullPlayer()
 * clear the provider rather than hide the window themselves, so closing has one path. The video
 * surface has to let go of the engine before the session releases it or hands it off.
 */
#include "ui/shell/mini_player_overlay.h"

#include "data/player/engine_binding.h"
#include "data/player/item_kind.h"
#include "data/player/mini_player_notifier.h"
#include "data/player/playback_hand_over.h"
#include "ui/shell/mini_failure.h"
#include "ui/shell/mini_window.h"
#include "platform/media/media_player.h"
#include "platform/media/video_surface.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/player/capacity_snack_bar.h"
#include "ui/widgets/line_icons.h"
#include "ui/theme/family_sheets.h"
#include "ui/screens/player/video_frame.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// The button is made without a parent; the layout it joins gives it one. Its text is only a glyph,
// so the label serves as tool tip and accessible name.
QToolButton *miniButton(const QString &objectName, const QString &label, const QString &glyph)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(glyph);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setFixedSize(tokens::miniIconButton, tokens::miniIconButton);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

MiniPlayerOverlay::MiniPlayerOverlay(ProviderContainer &container, QWidget *area, PlaybackTiming timing)
    : QWidget(area)
    , m_watch(container)
    , m_area(area)
    , m_playback(container, PlaybackSurface::mini, timing)
    , m_header(new QWidget(this))
    , m_title(plainLabel())
    , m_open(miniButton(QStringLiteral("miniOpen"), QStringLiteral("Open full player"), QStringLiteral("\u2922")))
    , m_close(miniButton(QStringLiteral("miniClose"), QStringLiteral("Close mini player"), QStringLiteral("\u2715")))
    , m_video(new VideoFrame(this))
    , m_failure(new MiniFailure(this))
    , m_playPause(new QToolButton)
    , m_live(plainLabel(QStringLiteral("\u25CF LIVE")))
    , m_positionText(plainLabel())
    , m_progress(new QProgressBar)
    , m_durationText(plainLabel())
{
    setObjectName(QStringLiteral("miniPlayer"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(kMiniWindowSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header->setObjectName(QStringLiteral("miniHeader"));
    m_header->setFixedHeight(tokens::miniHeaderHeight);
    m_header->setCursor(Qt::OpenHandCursor);
    // Drags are read in eventFilter(). A press on one of the two buttons is taken by that button
    // and starts none.
    m_header->installEventFilter(this);
    auto *head = new QHBoxLayout(m_header);
    head->setContentsMargins(tokens::space2, 0, tokens::space1, 0);
    head->setSpacing(tokens::space1);
    auto *grip = plainLabel(QStringLiteral("\u2807"));
    grip->setObjectName(QStringLiteral("miniGrip"));
    head->addWidget(grip);
    m_title->setObjectName(QStringLiteral("miniTitle"));
    setTextRole(m_title, TextRole::Strong);
    head->addWidget(m_title, 1);
    head->addWidget(m_open);
    head->addWidget(m_close);
    column->addWidget(m_header);

    // The failure stands over the last picture, in the window's own space.
    auto *picture = new QWidget(this);
    auto *layers = new QStackedLayout(picture);
    // StackAll keeps the video visible under the failure; the default mode shows one page at a
    // time.
    layers->setStackingMode(QStackedLayout::StackAll);
    layers->addWidget(m_video);
    layers->addWidget(m_failure);
    m_failure->hide();
    column->addWidget(picture, 1);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("miniFooter"));
    footer->setFixedHeight(tokens::miniFooterHeight);
    auto *foot = new QHBoxLayout(footer);
    foot->setContentsMargins(tokens::space1, 0, tokens::space2, 0);
    foot->setSpacing(tokens::space2);
    m_playPause->setObjectName(QStringLiteral("miniPlayPause"));
    m_playPause->setAutoRaise(true);
    m_playPause->setFixedSize(tokens::miniIconButton, tokens::miniIconButton);
    foot->addWidget(m_playPause);
    m_live->setObjectName(QStringLiteral("miniLive"));
    foot->addWidget(m_live);
    m_positionText->setObjectName(QStringLiteral("miniTime"));
    m_positionText->setFixedWidth(tokens::miniTimeWidth);
    m_durationText->setObjectName(QStringLiteral("miniTime"));
    m_durationText->setFixedWidth(tokens::miniTimeWidth);
    m_durationText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_progress->setObjectName(QStringLiteral("miniProgress"));
    m_progress->setTextVisible(false);
    // Thousandths of the duration, the scale updateFooter() sets, so the range stays the same from
    // item to item.
    m_progress->setRange(0, 1000);
    foot->addWidget(m_positionText);
    foot->addWidget(m_progress, 1);
    foot->addWidget(m_durationText);
    // Takes the spare width when a live item hides the times and the bar, which keeps the button
    // and badge at the left. With the bar shown, its stretch factor of 1 wins.
    foot->addStretch();
    column->addWidget(footer);

    connect(m_playPause, &QToolButton::clicked, this, &MiniPlayerOverlay::playOrPause);
    connect(m_failure, &MiniFailure::retryPressed, this, &MiniPlayerOverlay::retry);
    // Only the provider is cleared here; follow() then sees no channel and takes the player and
    // the window away.
    connect(m_failure, &MiniFailure::closePressed, this, [this] { m_watch.notifier(miniPlayerProvider)->clear(); });

    connect(m_close, &QToolButton::clicked, this, [this] { m_watch.notifier(miniPlayerProvider)->clear(); });
    connect(m_open, &QToolButton::clicked, this, &MiniPlayerOverlay::openFullPlayer);

    // An explicit hide keeps the window from appearing along with its area. It comes before the
    // watch, so it cannot undo a show() made by follow().
    hide();
    area->installEventFilter(this);
    m_watch(miniPlayerProvider, [this](const std::optional<Channel> &channel) { follow(channel); });
    updateFooter();
}

// Members are destroyed before child widgets, so without this call the session would go while the
// video surface still held its engine.
MiniPlayerOverlay::~MiniPlayerOverlay()
{
    disposePlayer();
}

QString MiniPlayerOverlay::titleText() const
{
    return m_title->text();
}

// isHidden() reads the label's own flag, so a timed item gives its text even while the whole
// window is not on screen; isVisible() would not.
QString MiniPlayerOverlay::positionText() const
{
    return m_positionText->isHidden() ? QString() : m_positionText->text();
}

QString MiniPlayerOverlay::durationText() const
{
    return m_durationText->isHidden() ? QString() : m_durationText->text();
}

bool MiniPlayerOverlay::showsLiveBadge() const
{
    return !m_live->isHidden();
}

void MiniPlayerOverlay::follow(const std::optional<Channel> &channel)
{
    if (!channel) {
        disposePlayer();
        hide();
        return;
    }
    swapTo(*channel);
    // Comes after swapTo(), which sets the channel that decides between the live and the timed
    // footer.
    updateFooter();
    // Set on every report, so a known id with a new name gets its title without a restart of the
    // stream.
    m_title->setText(channel->name);
    relayout();
    show();
    raise();
}

void MiniPlayerOverlay::swapTo(const Channel &channel)
{
    // Sent from the full player: its stream goes on here, in place of what played before.
    if (!m_shownChannel || m_shownChannel->id != channel.id) {
        if (std::optional<PlayingStream> handed = m_watch.value(playbackHandOverProvider)->take(channel.id)) {
            // Has to come before adopt(), since it releases whatever the session holds and would
            // otherwise drop the stream just handed over. It also forgets the shown channel, so
            // the code below treats this one as new.
            disposePlayer();
            m_playback.adopt(std::move(*handed));
        }
    }
    m_playback.ensurePlayer(channel);
    // Linked before play(), so that a failure reported during that call already reaches the
    // window.
    wireEngine();
    // A repeat of the shown id ends here: its stream is left alone, and a failure on screen stays.
    if (m_shownChannel && m_shownChannel->id == channel.id)
        return;
    // The old failure goes and the new channel is stored before play(); the other way round, a
    // failure reported during the call would be hidden again.
    m_failure->hide();
    m_shownChannel = channel;
    m_playback.play(channel);
}

// Once per engine held: the binding goes with the engine, and these links with it, the session's own
// reports included.
void MiniPlayerOverlay::wireEngine()
{
    EngineBinding *engine = m_playback.binding();
    // swapTo() comes here for every channel, often with the same engine, and linking twice would
    // show each open failure in two snack bars. m_wired turns null when its binding is deleted, so
    // a new binding at the same address is not taken for the old one.
    if (!engine || engine == m_wired)
        return;
    m_wired = engine;
    m_video->surface()->setPlayer(&engine->engine());
    connect(engine, &EngineBinding::positionChanged, this, &MiniPlayerOverlay::updateFooter);
    connect(engine, &EngineBinding::durationChanged, this, &MiniPlayerOverlay::updateFooter);
    connect(engine, &EngineBinding::playingChanged, this, &MiniPlayerOverlay::updateFooter);
    connect(engine, &EngineBinding::completedChanged, this, &MiniPlayerOverlay::updateFooter);
    connect(engine, &EngineBinding::capacityRefused, this,
            [this](const QString &message) { showCapacityRefusal(this, message); });
    connect(engine, &EngineBinding::openFailed, this, [this](const QString &why) {
        const QString reason = QStringLiteral("Could not start mini player: ") + why;
        showSnackBar(this, reason);
        showFailure(reason);
    });
    // The session has let the lease go by then, and stopped a stream that stalled or never showed a picture.
    connect(engine, &EngineBinding::streamFailed, this, [this](const QString &why) {
        // Once a picture has been shown, the stream counts as stopped and why is left out; before
        // that it is a failed start, and why is given.
        showFailure(m_playback.hasShownPicture() ? QStringLiteral("The stream stopped.")
                                                 : QStringLiteral("Could not start mini player: ") + why);
    });
}

void MiniPlayerOverlay::disposePlayer()
{
    // The view lets go first, so its render context is gone before the core goes.
    m_video->surface()->setPlayer(nullptr);
    m_playback.release();
    // Forgotten so that the same channel, sent again later, passes the id check in swapTo() and is
    // played.
    m_shownChannel.reset();
    m_failure->hide();
    updateFooter();
}

void MiniPlayerOverlay::showFailure(const QString &reason)
{
    m_failure->setReason(reason);
    m_failure->show();
    // The video was added first and is the stack's current page, so it lies on top until the
    // failure is raised.
    m_failure->raise();
    updateFooter();
}

QString MiniPlayerOverlay::failureText() const
{
    return m_failure->isHidden() ? QString() : m_failure->reasonText();
}

void MiniPlayerOverlay::retry()
{
    if (!m_shownChannel)
        return;
    m_failure->hide();
    m_playback.play(*m_shownChannel);
    updateFooter();
}

// A stream that has ended has let its lease go: playing it again asks for it anew.
void MiniPlayerOverlay::playOrPause()
{
    const MediaPlayer *engine = player().get();
    if (!engine)
        return;
    // A failure on screen counts as an end even when the engine does not report completed: both go
    // back through the session instead of toggling the engine.
    if (engine->state().completed || !m_failure->isHidden()) {
        retry();
        return;
    }
    player()->playOrPause();
}

// Rebuilds the whole footer from the engine's present state, whichever signal called it. Without
// an engine it shows Play and zero times.
void MiniPlayerOverlay::updateFooter()
{
    const MediaPlayer *engine = player().get();
    const bool playing = engine && engine->state().playing;
    m_playPause->setIcon(playerIcon(playing ? LineGlyph::pause : LineGlyph::play, playerForeground()));
    m_playPause->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_playPause->setAccessibleName(m_playPause->toolTip());
    const std::chrono::milliseconds duration = engine ? engine->state().duration : std::chrono::milliseconds(0);
    const std::chrono::milliseconds position = engine ? engine->state().position : std::chrono::milliseconds(0);
    // Decided by the item, not the stream: a live HLS channel reports a duration of its own.
    const bool live = !m_shownChannel || playsAsLive(*m_shownChannel);
    m_live->setVisible(live);
    m_positionText->setVisible(!live);
    m_progress->setVisible(!live);
    m_durationText->setVisible(!live);
    if (live)
        return;
    m_positionText->setText(miniTimeText(position));
    m_durationText->setText(miniTimeText(duration));
    // A duration of 0 gives an empty bar instead of a division by zero, and a position past the
    // end is held at full. For example, 45000 ms of 180000 ms is 0.25, which sets the bar to 250.
    const double fraction =
        duration.count() > 0 ? std::clamp(double(position.count()) / double(duration.count()), 0.0, 1.0) : 0.0;
    m_progress->setValue(int(fraction * 1000));
}

void MiniPlayerOverlay::openFullPlayer()
{
    if (!m_shownChannel)
        return;
    // A copy, because clearing the provider leads to disposePlayer(), which resets m_shownChannel
    // before push() needs it.
    const Channel channel = *m_shownChannel;
    // The stream goes on in the full player; the view lets go of the engine first.
    m_video->surface()->setPlayer(nullptr);
    // The stream has to leave the session before the provider is cleared, or follow() would
    // release it with the player.
    m_watch.value(playbackHandOverProvider)->park(m_playback.handOff());
    m_watch.notifier(miniPlayerProvider)->clear();
    if (Router *router = Router::of(m_area))
        router->push(routes::play, channel);
}

void MiniPlayerOverlay::dragBy(QPoint delta)
{
    // Starts from where the window stands, not from m_position, which is empty before the first
    // drag and may lie outside an area that has shrunk.
    m_position = dragMiniWindow(pos(), delta, m_area->size());
    relayout();
}

void MiniPlayerOverlay::relayout()
{
    // The clamped result is not stored. A window dragged to x = 600 moves to 424 in an area 800
    // wide, and returns to 600 when the area is 1200 wide again.
    move(miniWindowPosition(m_position, m_area->size()));
}

bool MiniPlayerOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area) {
        // A page added later would cover the window: it stays on top of the routed area.
        if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded || event->type() == QEvent::LayoutRequest) {
            relayout();
            if (isVisible())
                raise();
        }
        // The area still has to handle these events itself.
        return false;
    }
    if (watched == m_header) {
        // Only mouse events are read as one; the header gets paint, enter and leave events too.
        auto *mouse = dynamic_cast<QMouseEvent *>(event);
        switch (mouse ? event->type() : QEvent::None) {
        case QEvent::MouseButtonPress:
            m_dragging = mouse->button() == Qt::LeftButton;
            // Global coordinates, since the header moves with the window and local ones would
            // shift under the pointer at every step.
            m_dragFrom = mouse->globalPosition().toPoint();
            return m_dragging;
        case QEvent::MouseMove:
            if (m_dragging) {
                const QPoint now = mouse->globalPosition().toPoint();
                dragBy(now - m_dragFrom);
                m_dragFrom = now;
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
