/*
 * Runs a tile's life around an opening timer and a retry timer. setInputs compares the new inputs
 * with the old ones and tears the player down, schedules an opening or changes the volume.
 * m_openTimer leads to openIfNeeded; a failure goes through fail and scheduleRetry and comes back
 * to the same path. disposePlayer has to run before a tile opens again. From m_inputs, m_waiting,
 * m_buffering and m_error, refresh derives what the child widgets show, and place then lays them
 * out. Mouse events end in the select, replace and open callbacks.
 */
#include "ui/screens/player/quad/quad_tile.h"

#include "data/player/engine_binding.h"
#include "data/player/playback_session.h"
#include "platform/images/image_loader.h"
#include "platform/media/media_player.h"
#include "platform/media/video_surface.h"
#include "ui/screens/player/capacity_snack_bar.h"
#include "ui/widgets/line_icons.h"
#include "ui/screens/player/quad/quad_tile_health.h"
#include "ui/screens/player/quad/quad_tile_parts.h"
#include "ui/theme/family_sheets.h"
#include "ui/theme/quad_tokens.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/plain_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>

namespace velmora {

namespace {

// Two empty slots count as the same, and so do two channels with one id but another name or logo.
// Such a change keeps the player and only reaches the bar through refresh.
bool sameChannel(const std::optional<Channel> &a, const std::optional<Channel> &b)
{
    return a.has_value() == b.has_value() && (!a || a->id == b->id);
}

std::shared_ptr<ImageLoader> imagesOf(ProviderContainer &container)
{
    // This runs in the constructor's initialiser list, where an escaping exception would stop the
    // tile from being built at all.
    try {
        return container.read(imageLoaderProvider);
    } catch (const std::exception &) {
        return nullptr;  // the bar shows no logo then
    }
}

// refresh calls this on every pass, so an equal value is left alone. A property that was never set
// reads as an invalid QVariant, which differs from the first real value, so that one does get
// applied.
void setShownProperty(QWidget *w, const char *property, const QVariant &value)
{
    if (w->property(property) != value)
        setStyleProperty(w, property, value);
}

}  // namespace

QuadTile::QuadTile(ProviderContainer &container, QuadTileInputs inputs, QuadTileActions actions, QuadTileTiming timing,
                   QWidget *parent)
    : QWidget(parent)
    , m_container(container)
    , m_inputs(std::move(inputs))
    , m_actions(std::move(actions))
    , m_timing(timing)
    , m_playback(new PlaybackSession(container, PlaybackSurface::quad,
                                     PlaybackTiming{timing.heartbeat, std::nullopt, std::nullopt}, this))
    , m_video(new VideoSurface(this))
    , m_slotButton(new QPushButton(this))
    , m_spinner(new Spinner(tokens::pageSpinner, this))
    , m_failure(new QuadTileFailure(this))
    , m_health(plainLabel(QString(), this))
    , m_queued(plainLabel(QString(), this))
    , m_chrome(new QuadTileChrome(imagesOf(container), this))
{
    setObjectName(QStringLiteral("quadTile"));
    setAttribute(Qt::WA_StyledBackground);
    // Taps, double taps and long presses belong to the whole tile, whatever is drawn where.
    for (QWidget *w : std::initializer_list<QWidget *>{m_video, m_spinner, m_health, m_queued, m_chrome})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Unlike the widgets above, this button and the failure cover still take the mouse, because
    // their clicks have to arrive.
    m_slotButton->setObjectName(QStringLiteral("quadSlotButton"));
    m_slotButton->setIcon(playerIcon(LineGlyph::plus, playerForeground()));
    m_health->setObjectName(QStringLiteral("quadHealth"));
    m_queued->setObjectName(QStringLiteral("quadQueued"));
    m_queued->setAlignment(Qt::AlignCenter);
    m_queued->setWordWrap(true);
    m_openTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(m_timing.longPress);
    connect(&m_openTimer, &QTimer::timeout, this, &QuadTile::openIfNeeded);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        if (!m_inputs.channel)
            return;
        // Passing false keeps m_attempts; a reset here would let the automatic retries go on
        // without end.
        disposePlayer(false);
        scheduleOpen(std::chrono::milliseconds(0));
    });
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // Tells mouseReleaseEvent that the press is used up, so lifting the finger does not also
        // select the tile.
        m_longPressed = true;
        if (m_actions.replace)
            m_actions.replace();
    });
    connect(m_slotButton, &QPushButton::clicked, this, [this] {
        if (m_actions.replace)
            m_actions.replace();
    });
    connect(m_failure, &QuadTileFailure::retryRequested, this, &QuadTile::retry);
    if (m_inputs.live)
        scheduleOpen(m_inputs.openDelay);
    // scheduleOpen returns before its own refresh when there is no channel, and is not called for
    // a tile that is not live, so the first look is set here.
    refresh();
}

// The teardown happens here, while m_video and m_playback still exist: they are children of the
// tile, and Qt deletes them only in the base destructor, after the tile's own members are gone.
QuadTile::~QuadTile()
{
    disposePlayer();
}

void QuadTile::setInputs(QuadTileInputs inputs)
{
    // The new inputs are in place before anything below runs, since scheduleOpen and applyVolume
    // read m_inputs and not the argument.
    const QuadTileInputs before = std::exchange(m_inputs, std::move(inputs));
    if (!sameChannel(before.channel, m_inputs.channel)) {
        disposePlayer();
        if (m_inputs.live)
            scheduleOpen(m_inputs.openDelay);
    } else if (before.live != m_inputs.live) {
        if (m_inputs.live)
            scheduleOpen(m_inputs.openDelay);
        else
            disposePlayer();
    } else if (before.active != m_inputs.active) {
        // Needed only for a change of sound alone; when the tile also goes live or changes
        // channel, openIfNeeded sets the volume of the new player.
        applyVolume();
    }
    // A changed open delay alone reopens nothing: a playing tile keeps playing whatever its turn.
    refresh();
}

void QuadTile::scheduleOpen(std::chrono::milliseconds delay)
{
    // Both timers stop before the check, so an earlier opening or retry is dropped even if no new
    // one follows.
    m_openTimer.stop();
    m_retryTimer.stop();
    if (!m_inputs.channel || !m_inputs.live)
        return;
    // A delay of 850 ms sets m_waiting, and the label reads as queued until the timer fires; a
    // delay of 0 goes straight to buffering. The spinner shows in both cases, because m_buffering
    // is set either way.
    m_waiting = delay.count() > 0;
    m_buffering = true;
    m_error.reset();
    refresh();
    // Even a zero delay goes through the event loop, so the opening never runs inside the caller.
    m_openTimer.start(delay);
}

void QuadTile::openIfNeeded()
{
    if (!m_inputs.channel || !m_inputs.live)
        return;
    m_openTimer.stop();
    m_waiting = false;
    // The surface has its player, and the signals below are connected, before play is called, so
    // nothing reported early in the opening is missed.
    m_video->setPlayer(m_playback->ensurePlayer(*m_inputs.channel).get());
    // Through the tile's hold on the engine, which goes with the release.
    EngineBinding *engine = m_playback->binding();
    // The assignment replaces the stored handles without disconnecting the old ones. That holds
    // because disposePlayer has emptied the list before any second opening; otherwise each signal
    // would arrive twice.
    m_playerSubscriptions = {connect(engine, &EngineBinding::bufferingChanged, this,
                                     [this](bool buffering) {
                                         m_buffering = buffering;
                                         refresh();
                                     }),
                             connect(engine, &EngineBinding::playingChanged, this, &QuadTile::updateKeepAwake),
                             connect(engine, &EngineBinding::pictureStarted, this, &QuadTile::firstFrameShown),
                             connect(engine, &EngineBinding::capacityRefused, this,
                                     [this](const QString &message) {
                                         fail(message, false);
                                         showCapacityRefusal(this, message);
                                     }),
                             connect(engine, &EngineBinding::openFailed, this,
                                     [this](const QString &why) { fail(why, true); }),
                             connect(engine, &EngineBinding::streamFailed, this,
                                     [this](const QString &why) { fail(why, true); })};
    // The volume is set before playback starts, so an inactive tile is silent from the beginning.
    applyVolume();
    m_buffering = true;
    m_error.reset();
    refresh();
    Q_EMIT openStarted();
    m_playback->play(*m_inputs.channel);
}

void QuadTile::fail(const QString &message, bool retryLater)
{
    if (!m_inputs.channel)
        return;
    // The failed player is not released here. It stays until the retry timer, the Retry button or
    // a change of inputs leads to disposePlayer.
    m_error = message;
    m_buffering = false;
    refresh();
    if (retryLater)
        scheduleRetry();
}

void QuadTile::scheduleRetry()
{
    // The active check lets two failure reports for one opening cost a single attempt. m_attempts
    // returns to 0 only through disposePlayer with its default argument, not when a picture
    // appears.
    if (m_retryTimer.isActive() || m_attempts >= QuadTileTiming::kMaxRetries)
        return;
    // Computed before the increment, so the first retry waits retryFirst alone.
    const std::chrono::milliseconds delay = m_timing.retryFirst + m_attempts * m_timing.retryStep;
    ++m_attempts;
    m_retryTimer.start(delay);
}

void QuadTile::retry()
{
    // A retry by hand resets the count, which gives the tile its full number of automatic retries
    // again.
    disposePlayer();
    scheduleOpen(std::chrono::milliseconds(0));
    // scheduleOpen leaves without a refresh when the tile has no channel or is not live, and the
    // cleared error must still disappear.
    refresh();
}

void QuadTile::applyVolume()
{
    // An inactive tile plays on at volume 0, so switching the sound needs no reopening. Before the
    // opening there is no player and nothing to do.
    if (const std::shared_ptr<MediaPlayer> &engine = m_playback->player())
        engine->setVolume(m_inputs.active ? 100 : 0);
}

// Also works when nothing was opened yet. It does not update the widgets: apart from the
// destructor, callers do that through refresh or scheduleOpen.
void QuadTile::disposePlayer(bool resetAttempt)
{
    m_openTimer.stop();
    m_retryTimer.stop();
    // The connections go first, so signals sent during the release can no longer reach fail,
    // refresh or updateKeepAwake.
    for (const QMetaObject::Connection &subscription : m_playerSubscriptions)
        disconnect(subscription);
    m_playerSubscriptions.clear();
    // The view lets go first, so its render context is gone before the core goes.
    m_video->setPlayer(nullptr);
    m_playback->release();
    m_awake.release();
    m_buffering = false;
    m_waiting = false;
    m_error.reset();
    if (resetAttempt)
        m_attempts = 0;
}

void QuadTile::updateKeepAwake(bool playing)
{
    if (!playing) {
        m_awake.release();
        return;
    }
    // The engine may report playing more than once; one hold is enough, and the next stop releases
    // it.
    if (m_awake.isHeld())
        return;
    try {
        if (const std::shared_ptr<KeepAwake> keepAwake = m_container.read(keepAwakeProvider))
            m_awake = keepAwake->hold(QStringLiteral("Playing video"));
    } catch (const std::exception &) {
        // Without the screen-saver service the display just follows its own settings.
    }
}

const std::shared_ptr<MediaPlayer> &QuadTile::player() const
{
    return m_playback->player();
}

const std::optional<StreamLease> &QuadTile::lease() const
{
    return m_playback->lease();
}

bool QuadTile::isLeaseHeartbeating() const
{
    return m_playback->isLeaseHeartbeating();
}

QPushButton *QuadTile::retryButton() const
{
    return m_failure->retryButton();
}

QString QuadTile::failureText() const
{
    // isHidden looks at the widget's own flag, not at its parents, so the text is also available
    // while the tile itself is not on screen. queuedText and healthText rely on the same.
    return m_failure->isHidden() ? QString() : m_failure->message();
}

QString QuadTile::queuedText() const
{
    return m_queued->isHidden() ? QString() : m_queued->text();
}

QString QuadTile::healthText() const
{
    return m_health->isHidden() ? QString() : m_health->text();
}

void QuadTile::refresh()
{
    const bool hasChannel = m_inputs.channel.has_value();
    // Live alone is not enough: during the open delay there is no player yet, and the video view
    // stays hidden.
    const bool showsVideo = hasChannel && m_inputs.live && m_playback->player();
    m_video->setVisible(showsVideo);
    m_slotButton->setVisible(!hasChannel);
    m_slotButton->setText(QStringLiteral("Slot %1").arg(m_inputs.slotIndex + 1));
    m_spinner->setVisible(m_buffering && m_inputs.live);
    m_failure->setVisible(m_error.has_value() && m_inputs.live);
    if (m_error)
        m_failure->setMessage(*m_error);
    const bool queued = hasChannel && !m_inputs.live && m_inputs.queuedFor;
    m_queued->setVisible(queued);
    if (queued)
        m_queued->setText(QStringLiteral("Waiting for a free connection\n%1 of %2 in use")
                              .arg(m_inputs.queuedFor->inUse)
                              .arg(m_inputs.queuedFor->budget));
    m_health->setVisible(hasChannel);
    m_chrome->setVisible(hasChannel);
    if (hasChannel) {
        const TileHealth health = tileHealth({.failed = m_error.has_value(),
                                              .live = m_inputs.live,
                                              .waiting = m_waiting,
                                              .buffering = m_buffering,
                                              .active = m_inputs.active});
        m_health->setText(tileHealthLabel(health));
        setShownProperty(m_health, "tone", QString::fromLatin1(tileHealthTone(health)));
        // The new text may be wider or narrower, and place only moves this label without sizing
        // it.
        m_health->adjustSize();
        m_chrome->show(*m_inputs.channel, m_inputs.active, m_inputs.large);
    }
    setShownProperty(this, "active", m_inputs.active);
    // Comes last, because place measures labels whose texts were just set.
    place();
}

void QuadTile::place()
{
    const int inset = tokens::quadTileInset;
    const QRect inner = rect().adjusted(inset, inset, -inset, -inset);
    m_video->setGeometry(inner);
    m_failure->setGeometry(inner);
    m_spinner->adjustSize();
    m_spinner->move(inner.center() - QPoint(m_spinner->width() / 2, m_spinner->height() / 2));
    m_slotButton->adjustSize();
    m_slotButton->move(inner.center() - QPoint(m_slotButton->width() / 2, m_slotButton->height() / 2));
    m_health->move(inner.topLeft() + QPoint(tokens::space2, tokens::space2));
    // The width is fixed first, so adjustSize finds the height of the wrapped text for it. A tile
    // narrower than the padding gets 0 instead of a negative width.
    m_queued->setFixedWidth(std::max(0, inner.width() - 2 * tokens::space4));
    m_queued->adjustSize();
    m_queued->move(inner.center() - QPoint(m_queued->width() / 2, m_queued->height() / 2));
    const int barHeight = m_chrome->sizeHint().height();
    // QRect::bottom() is the last row inside, hence the + 1: with top 2 and height 100 it is 101,
    // and a bar of 40 starts at 62 and ends at 101.
    m_chrome->setGeometry(inner.left(), inner.bottom() + 1 - barHeight, inner.width(), barHeight);
    // The cover goes above the video and the bar, then the status label above the cover, so it
    // stays readable during a failure.
    m_failure->raise();
    m_health->raise();
}

void QuadTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void QuadTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_longPressed = false;
    m_longPress.start();
    // Accepting the press makes this tile receive the matching release, even when the pointer has
    // left it by then.
    event->accept();
}

void QuadTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_longPress.stop();
    // A release outside the tile cancels the tap, and one after a long press or a double click is
    // swallowed.
    if (!m_longPressed && rect().contains(event->position().toPoint()) && m_actions.select)
        m_actions.select();
    m_longPressed = false;
    event->accept();
}

void QuadTile::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    m_longPress.stop();
    // The release that follows is not another tap.
    m_longPressed = true;
    // Qt delivers press, release, double click, release, so select has already run once for the
    // first tap when open is called.
    if (m_inputs.channel && m_actions.open)
        m_actions.open();
    event->accept();
}

void QuadTile::paintEvent(QPaintEvent *)
{
    // The frame and the black come from the style sheet, which a plain QWidget subclass only draws this way.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

}  // namespace velmora
