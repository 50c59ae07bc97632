#include "data/player/playback_session.h"

#include "data/player/engine_binding.h"
#include "data/player/item_kind.h"
#include "data/player/player_outside_areas.h"
#include "data/player/resume_rules.h"
#include "data/player/tracked_players.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/media/media_player.h"
#include "platform/net/redact.h"

#include <QPointer>

namespace velmora {

namespace {

TrackedPlayerProfile profileFor(PlaybackSurface surface, const Channel &channel)
{
    if (surface == PlaybackSurface::quad)
        return TrackedPlayerProfile::quadView;
    return playerProfileFor(itemKindOf(channel));
}

StreamKind leaseKindFor(PlaybackSurface surface, const Channel &channel)
{
    switch (surface) {
    case PlaybackSurface::mini:
        return StreamKind::mini;
    case PlaybackSurface::quad:
        return StreamKind::quad;
    case PlaybackSurface::full:
        break;
    }
    return streamKindFor(itemKindOf(channel));
}

// A live channel has no end: one that ends has stopped mid-way. Catch-up programmes and trailers do end. A
// film or episode whose server closed the connection ends too, well before its length.
bool endIsFailure(const Channel &channel, const MediaPlayerState &state)
{
    if (playsAsLive(channel))
        return true;
    return itemKindOf(channel) == ItemKind::filmOrEpisode && endedEarly(state.position, state.duration);
}

// Detached work that needs nothing from the session once started.
void runDetached(QCoro::Task<> task)
{
    [](QCoro::Task<> work) -> QCoro::Task<> {
        try {
            co_await std::move(work);
        } catch (...) {
        }
    }(std::move(task));
}

}  // namespace

template <typename... Params, typename... Args>
void PlaybackSession::report(void (EngineBinding::*signal)(Params...), Args &&...args)
{
    if (EngineBinding *binding = m_binding.get())
        Q_EMIT(binding->*signal)(std::forward<Args>(args)...);
}

PlaybackSession::PlaybackSession(ProviderContainer &container, PlaybackSurface surface, PlaybackTiming timing,
                                 QObject *parent)
    : QObject(parent)
    , m_container(container)
    , m_surface(surface)
    , m_players(container.read(trackedPlayersProvider))
    , m_timing(timing)
    , m_leases(container, timing.leaseHeartbeat)
{
    m_watch.setInterval(std::chrono::milliseconds(250));
    connect(&m_watch, &QTimer::timeout, this, &PlaybackSession::checkWatch);
}

PlaybackSession::~PlaybackSession()
{
    release();
}

const std::shared_ptr<MediaPlayer> &PlaybackSession::ensurePlayer(const Channel &channel)
{
    if (!m_player) {
        m_player = m_players->create(profileFor(m_surface, channel));
        bind();
    }
    return m_player;
}

void PlaybackSession::play(const Channel &channel)
{
    if (continues(channel)) {
        m_adopted = false;
        return;
    }
    m_adopted = false;
    // The other viewer has been asked to stop by then.
    m_suspension.reset();
    m_picked = {};
    m_restorePicks = false;
    ensurePlayer(channel);
    const quint64 generation = ++m_generation;
    m_channel = channel;
    m_localPath.reset();
    // The lease, the download look-up and the open all count: the broker bounds its own wait.
    startWatch(false);
    runDetached(open(channel, generation));
}

QCoro::Task<> PlaybackSession::open(Channel channel, quint64 generation)
{
    const QPointer<PlaybackSession> self(this);
    // Multi-view tiles play live channels only, which are never files.
    if (m_surface != PlaybackSurface::quad) {
        const std::optional<QString> path = co_await downloadedPath(channel);
        if (!self || !isCurrent(generation))
            co_return;
        if (path) {
            // A file needs no lease; the one held for the channel before goes.
            m_leases.release();
            m_localPath = path;
            // Another viewer plays it meanwhile: the resume opens it.
            if (m_suspension)
                co_return;
            m_engineGeneration = generation;
            const std::shared_ptr<MediaPlayer> player = m_player;
            try {
                co_await player->open(*path);
            } catch (...) {
                if (self && isCurrent(generation))
                    fallBackToStream(redact(failureMessage(std::current_exception())));
                co_return;
            }
            if (self && isCurrent(generation))
                report(&EngineBinding::opened, channel);
            co_return;
        }
    }
    co_await openStream(std::move(channel), generation);
}

QCoro::Task<> PlaybackSession::openStream(Channel channel, quint64 generation)
{
    const QPointer<PlaybackSession> self(this);
    std::optional<StreamLease> lease;
    try {
        lease = co_await m_leases.acquire(channel, leaseKindFor(m_surface, channel));
    } catch (const ConnectionCapacityException &capacity) {
        if (self && isCurrent(generation)) {
            m_waitingForPicture.reset();
            report(&EngineBinding::capacityRefused, redact(capacity.message()));
        }
        co_return;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qInfo("playback: no lease for %s: %s", qPrintable(channel.id), qPrintable(redact(failureMessage(failure))));
        if (self && isCurrent(generation)) {
            m_waitingForPicture.reset();
            report(&EngineBinding::openFailed, failureWords(failure, itemWords(channel)));
        }
        co_return;
    }
    // None: a newer play or a release came meanwhile, and the holder has released the late lease.
    if (!self || !lease)
        co_return;
    if (!isCurrent(generation)) {
        m_leases.release();
        co_return;
    }
    if (m_surface == PlaybackSurface::quad)
        co_await TrackedPlayers::configure(m_player, TrackedPlayerProfile::quadView);
    // Suspended, the lease is kept for the resume, which opens it.
    if (self && isCurrent(generation) && !m_suspension)
        co_await openInEngine(std::move(channel), lease->url, generation);
}

QCoro::Task<std::optional<QString>> PlaybackSession::downloadedPath(const Channel &channel)
{
    const std::shared_ptr<PlayerDownloads> downloads = m_container.read(playerDownloadsProvider);
    std::optional<QString> path;
    try {
        path = co_await downloads->localPath(channel.id);
    } catch (...) {
        // No download known: the stream it is.
    }
    co_return path;
}

QCoro::Task<> PlaybackSession::openInEngine(Channel channel, QString source, quint64 generation, bool play,
                                            std::optional<std::chrono::milliseconds> start)
{
    const QPointer<PlaybackSession> self(this);
    const std::shared_ptr<MediaPlayer> player = m_player;
    m_engineGeneration = generation;
    try {
        co_await player->open(source, play, start);
    } catch (...) {
        qInfo("playback: the engine refused %s: %s", qPrintable(channel.id),
              qPrintable(redact(failureMessage(std::current_exception()))));
        if (self && isCurrent(generation)) {
            m_waitingForPicture.reset();
            report(&EngineBinding::openFailed, kNothingPlayableText);
        }
        co_return;
    }
    if (self && isCurrent(generation))
        report(&EngineBinding::opened, channel);
}

void PlaybackSession::bind()
{
    m_binding = std::make_unique<EngineBinding>(*m_player, [this] { return engineReportsCurrent(); });
    EngineBinding *binding = m_binding.get();
    connect(binding, &EngineBinding::failed, this, [this](const QString &message) { onEngineError(message); });
    connect(binding, &EngineBinding::completedChanged, this, [this](bool completed) {
        if (completed)
            onCompleted();
    });
    connect(binding, &EngineBinding::pictureStarted, this, [this] {
        m_pictureShown = true;
        m_waitingForPicture.reset();
    });
    // Before the surface hears them: its own choice from the stored languages leaves the kinds chosen alone.
    connect(binding, &EngineBinding::fileStarted, this, &PlaybackSession::onFileStarted);
    connect(binding, &EngineBinding::tracksChanged, this, &PlaybackSession::onTracks);
}

void PlaybackSession::onCompleted()
{
    if (!m_channel)
        return;
    if (!endIsFailure(*m_channel, m_player->state())) {
        // Nothing is left to watch in the corner: the ended stream holds no slot of the account's pool.
        if (m_surface == PlaybackSurface::mini)
            m_leases.release();
        return;
    }
    onEngineError(QStringLiteral("end of file at %1 of %2 ms")
                      .arg(m_player->state().position.count())
                      .arg(m_player->state().duration.count()),
                  QStringLiteral("the stream ended."));
}

void PlaybackSession::unbind()
{
    m_binding.reset();
}

void PlaybackSession::startWatch(bool pictureShown)
{
    m_pictureShown = pictureShown;
    m_waitingForPicture.reset();
    m_standingStill = std::chrono::milliseconds(0);
    m_lastSeenPosition = std::chrono::milliseconds(-1);
    setStalled(false);
    // The multi-view has its own retries, and its tiles' first pictures come one after another.
    if (m_surface == PlaybackSurface::quad) {
        m_watch.stop();
        return;
    }
    if (!pictureShown)
        m_waitingForPicture = std::chrono::milliseconds(0);
    m_watch.start();
}

void PlaybackSession::stopWatch()
{
    m_watch.stop();
    m_waitingForPicture.reset();
    m_standingStill = std::chrono::milliseconds(0);
    setStalled(false);
}

// Reset on the way out happens after the binding went: nobody hears it.
void PlaybackSession::setStalled(bool stalled)
{
    if (stalled == m_stalled)
        return;
    m_stalled = stalled;
    report(&EngineBinding::stalledChanged, stalled);
}

// mpv keeps "playing" a network stream that stopped sending until its demuxer gives up, which can take
// long: a position that stands still is a wait for data, and one that stands still too long a failure. A
// server that takes the connection and sends nothing keeps the engine waiting far longer than a viewer
// watches a spinner.
void PlaybackSession::checkWatch()
{
    if (!m_player || !m_channel) {
        stopWatch();
        return;
    }
    const TrackedPlayerProfile profile = playerProfileFor(itemKindOf(*m_channel));
    const std::chrono::milliseconds tick = m_watch.intervalAsDuration();
    if (m_waitingForPicture) {
        *m_waitingForPicture += tick;
        const auto timeout = m_timing.openTimeout.value_or(openTimeout(profile));
        if (*m_waitingForPicture >= timeout) {
            giveUp(QStringLiteral("no picture within %1 s").arg(timeout.count() / 1000.0),
                   QStringLiteral("the server did not answer in time."));
            return;
        }
    }
    // The stream left behind while the next one waits for its lease is not this one's to judge.
    if (!engineReportsCurrent()) {
        m_standingStill = std::chrono::milliseconds(0);
        m_lastSeenPosition = std::chrono::milliseconds(-1);
        setStalled(false);
        return;
    }
    const MediaPlayerState &state = m_player->state();
    const bool waiting = state.playing && !state.completed && state.position == m_lastSeenPosition;
    m_lastSeenPosition = state.position;
    m_standingStill = waiting ? m_standingStill + tick : std::chrono::milliseconds(0);
    setStalled(m_standingStill >= kStallAfter);
    const auto timeout = m_timing.stallTimeout.value_or(stallTimeout(profile));
    if (m_standingStill >= timeout)
        giveUp(QStringLiteral("no data for %1 s").arg(timeout.count() / 1000.0),
               QStringLiteral("the server sent no data."));
}

// Stops the engine's stream and lets its lease go before it says why.
void PlaybackSession::giveUp(const QString &why, const QString &forUser)
{
    qInfo("playback: the stream of %s failed: %s", m_channel ? qPrintable(m_channel->id) : "", qPrintable(why));
    stopStream();
    report(&EngineBinding::streamFailed, forUser);
}

void PlaybackSession::fallBackToStream(const QString &why)
{
    // A download that does not play (cut short, or not media at all) gives way to the stream, and is
    // marked failed so the next play asks the stream at once.
    m_localPath.reset();
    const std::shared_ptr<PlayerDownloads> downloads = m_container.read(playerDownloadsProvider);
    runDetached(downloads->markUnplayable(m_channel->id, why));
    runDetached(openStream(*m_channel, ++m_generation));
}

void PlaybackSession::onEngineError(const QString &message, const QString &forUser)
{
    if (!m_channel)
        return;
    // The channel left behind failed while the next one waits for its lease: that one's failure is not
    // the next one's, and its lease is gone already.
    if (!engineHoldsCurrent()) {
        qInfo("playback: the stream left behind for %s failed: %s", qPrintable(m_channel->id),
              qPrintable(redact(message)));
        return;
    }
    if (m_localPath) {
        fallBackToStream(redact(message));
        return;
    }
    qInfo("playback: the stream of %s failed: %s", qPrintable(m_channel->id), qPrintable(redact(message)));
    // A dead stream holds no slot of the account's pool.
    m_leases.release();
    stopWatch();
    report(&EngineBinding::streamFailed, forUser);
}

void PlaybackSession::releaseStream()
{
    ++m_generation;
    m_adopted = false;
    m_suspension.reset();
    m_picked = {};
    m_restorePicks = false;
    m_leases.release();
    m_channel.reset();
    stopWatch();
}

bool PlaybackSession::engineReportsCurrent() const
{
    // Suspended, the engine reports only its own stop.
    return m_player && !m_suspension && engineHoldsCurrent() && !m_player->isOpening();
}

void PlaybackSession::stopStream()
{
    releaseStream();
    if (m_player)
        runDetached(m_player->stop());
}

void PlaybackSession::release()
{
    // Nobody hears the engine from here on, whatever it reports while it is taken down.
    unbind();
    releaseStream();
    m_localPath.reset();
    if (!m_player)
        return;
    runDetached(m_players->dispose(std::exchange(m_player, nullptr)));
}

std::optional<PlayingStream> PlaybackSession::handOff()
{
    // A failed stream has let its lease go; one still waiting for its lease has nothing to hand on; a
    // suspended one is another viewer's for now.
    const bool playing = m_player && m_channel && (m_localPath || m_leases.lease()) && !m_suspension;
    if (!playing)
        return std::nullopt;
    // Nothing of this surface hears the engine once it is on its way to the next one, nor what this session
    // resets below.
    unbind();
    PlayingStream stream{*m_channel,      m_player,           m_players,          m_leases.take(),
                         m_localPath,     m_pictureShown,     m_waitingForPicture, m_standingStill,
                         m_lastSeenPosition, std::exchange(m_picked, {}), std::exchange(m_restorePicks, false)};
    m_player.reset();
    ++m_generation;
    m_adopted = false;
    m_channel.reset();
    m_localPath.reset();
    stopWatch();
    return stream;
}

void PlaybackSession::adopt(PlayingStream stream)
{
    release();
    m_player = std::move(stream.player);
    bind();
    if (stream.lease)
        m_leases.adopt(std::move(*stream.lease));
    m_channel = std::move(stream.channel);
    m_localPath = std::move(stream.localPath);
    m_engineGeneration = m_generation;
    m_adopted = true;
    m_picked = stream.picked;
    m_restorePicks = stream.restorePicks;
    startWatch(stream.pictureShown);
    if (m_surface != PlaybackSurface::quad) {
        m_waitingForPicture = stream.waitedForPicture;
        m_standingStill = stream.standingStill;
        m_lastSeenPosition = stream.lastSeenPosition;
        setStalled(m_standingStill >= kStallAfter);
    }
}

QCoro::Task<> PlaybackSession::suspendStream()
{
    if (m_suspension) {
        // Closed already: the other viewer starts where it is held, and has it until it lets go.
        m_suspension->heldClosed = false;
        co_return;
    }
    if (!m_player || !m_channel)
        co_return;
    const MediaPlayerState &state = m_player->state();
    m_suspension = Suspension{state.position, state.playing};
    // The other viewer's time: no stall and no open time-out of ours runs meanwhile.
    stopWatch();
    const std::shared_ptr<MediaPlayer> player = m_player;
    try {
        co_await player->stop();
    } catch (...) {
        // A released engine reads nothing either.
    }
}

std::chrono::milliseconds PlaybackSession::position() const
{
    if (m_suspension)
        return m_suspension->position;
    return m_player ? m_player->state().position : std::chrono::milliseconds(0);
}

std::chrono::milliseconds PlaybackSession::suspendedAt() const
{
    return m_suspension ? m_suspension->position : std::chrono::milliseconds(0);
}

void PlaybackSession::resumeStream(std::optional<std::chrono::milliseconds> at, bool play)
{
    if (!m_suspension)
        return;
    const Suspension suspension = *std::exchange(m_suspension, std::nullopt);
    if (!m_player || !m_channel)
        return;
    // A stream that had shown its picture and stops after its reopen has stopped, not failed to start.
    const bool shown = m_pictureShown;
    startWatch(false);
    m_pictureShown = shown;
    std::optional<QString> source = m_localPath;
    if (!source && m_leases.lease())
        source = m_leases.lease()->url;
    // A lease still on its way is opened when it comes.
    if (!source)
        return;
    std::optional<std::chrono::milliseconds> start;
    if (!playsAsLive(*m_channel))
        start = at.value_or(suspension.position);
    runDetached(openInEngine(*m_channel, *source, m_generation, play, start));
    if (start)
        reportStandingAt(*start);
}

void PlaybackSession::holdClosed(std::optional<std::chrono::milliseconds> at)
{
    if (!m_suspension || !m_channel)
        return;
    m_suspension->position = at.value_or(m_suspension->position);
    m_suspension->playing = false;
    m_suspension->heldClosed = true;
    report(&EngineBinding::playingChanged, false);
    if (!playsAsLive(*m_channel))
        reportStandingAt(m_suspension->position);
}

// Sent past the binding's check, which holds the engine's own reports back until the stream has started.
void PlaybackSession::reportStandingAt(std::chrono::milliseconds position)
{
    report(&EngineBinding::positionChanged, position);
}

QCoro::Task<> PlaybackSession::pickAudioTrack(QString id)
{
    PickedTracks picked = m_picked;
    picked.audio = id;
    return pick(std::move(picked), [id](MediaPlayer &engine) { return engine.selectAudioTrack(id); });
}

QCoro::Task<> PlaybackSession::pickSubtitleTrack(QString id)
{
    PickedTracks picked = m_picked;
    picked.subtitle = id;
    return pick(std::move(picked), [id](MediaPlayer &engine) { return engine.selectSubtitleTrack(id); });
}

QCoro::Task<> PlaybackSession::pickSubtitleFile(QString source)
{
    PickedTracks picked = m_picked;
    picked.subtitle.reset();
    picked.subtitleFiles.append(source);
    return pick(std::move(picked), [source](MediaPlayer &engine) { return engine.addSubtitle(source); });
}

QCoro::Task<> PlaybackSession::pick(PickedTracks picked, std::function<QCoro::Task<>(MediaPlayer &)> ask)
{
    const std::shared_ptr<MediaPlayer> player = m_player;
    if (!player)
        throw Exception(QStringLiteral("Nothing is playing"));
    const QPointer<PlaybackSession> self(this);
    const PickedTracks before = std::exchange(m_picked, picked);
    try {
        co_await ask(*player);
    } catch (...) {
        // Refused, so not chosen; unless another choice or another stream has come meanwhile.
        if (self && m_picked == picked)
            m_picked = before;
        throw;
    }
}

// The engine starts every file with its own choice (MediaPlayer::open): a file of the same stream started
// again (after the host's window, going live again, a download given up for the stream) has lost the user's.
void PlaybackSession::onFileStarted()
{
    ++m_fileStarts;
    m_restorePicks = m_picked.any();
}

void PlaybackSession::onTracks(const MediaTracks &tracks)
{
    // The list a starting file reports first may hold nothing of it yet.
    const bool arrived = tracks.video.size() > 2 || tracks.audio.size() > 2 || tracks.subtitle.size() > 2;
    if (!m_restorePicks || !arrived)
        return;
    m_restorePicks = false;
    runDetached(restorePicks(m_fileStarts));
}

QCoro::Task<> PlaybackSession::restorePicks(quint64 fileStart)
{
    const QPointer<PlaybackSession> self(this);
    const std::shared_ptr<MediaPlayer> player = m_player;
    const auto sameFile = [&] { return self && m_player == player && m_fileStarts == fileStart && !m_suspension; };
    const QStringList files = m_picked.subtitleFiles;
    // One after the other: the engine loads a file on a worker of its own, and gives it its id once loaded.
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The last file was the subtitle chosen, unless a track was chosen after it.
        const bool chosen = i == files.size() - 1 && !m_picked.subtitle;
        try {
            co_await player->addSubtitle(files.at(i), {}, {}, chosen ? SubtitleAdd::selected : SubtitleAdd::unselected);
        } catch (...) {
            // Gone from its server meanwhile, say: the choices after it still count.
        }
        if (!sameFile())
            co_return;
    }
    if (m_picked.audio)
        runDetached(player->selectAudioTrack(*m_picked.audio));
    if (m_picked.subtitle)
        runDetached(player->selectSubtitleTrack(*m_picked.subtitle));
}

bool PlaybackSession::continues(const Channel &channel) const
{
    return m_adopted && m_channel && m_channel->id == channel.id;
}

}  // namespace velmora
