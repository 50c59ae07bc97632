#include "data/player/player_session.h"

#include "data/account/sync/scrobble_repo.h"
#include "data/favorites/recents_notifier.h"
#include "data/player/engine_binding.h"
#include "data/player/channel_track_overrides_notifier.h"
#include "data/player/resume_rules.h"
#include "data/player/track_choice.h"
#include "data/player/tracked_players.h"
#include "data/playback/playback_notifier.h"
#include "data/profiles/profiles_notifier.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/sources/providers_notifier.h"
#include "platform/net/redact.h"
#include "platform/services.h"

namespace velmora {

// Watching events wait for the account's repository; the last one ("stop" or "finish") is sent after the
// session has gone, so this outlives it.
struct WatchingSink
{
    struct Event
    {
        QString action;
        qint64 durationMs = 0;
        qint64 positionMs = 0;
    };

    QString channelId;
    QString title;
    QString profileId;
    bool ready = false;
    std::shared_ptr<ScrobbleRepo> repo;
    QList<Event> pending;

    void send(const Event &event)
    {
        if (!ready) {
            pending.append(event);
            return;
        }
        if (repo)
            [[maybe_unused]] auto logging = repo->log(event.action, channelId, event.durationMs, event.positionMs, title);
    }

    void arrive(std::shared_ptr<ScrobbleRepo> loaded)
    {
        ready = true;
        // Built after another profile took over: the events stay the watching profile's.
        if (loaded && loaded->profileId() != profileId)
            loaded = loaded->forProfile(profileId);
        repo = std::move(loaded);
        for (const Event &event : std::exchange(pending, {}))
            send(event);
    }
};

namespace {

constexpr int kMaxPrefetchedEpisodes = 3;

QCoro::Task<> loadWatchingSink(QPointer<ProviderContainer> container, std::shared_ptr<WatchingSink> sink)
{
    std::shared_ptr<ScrobbleRepo> repo;
    try {
        if (container)
            repo = co_await container->readAsync(scrobbleRepoProvider);
    } catch (...) {
        // No repository: the events are lost, as when signed out.
    }
    sink->arrive(std::move(repo));
}

QString couldNotStart(const QString &why)
{
    return redact(QStringLiteral("Could not start stream: ") + why);
}

}  // namespace

PlayerSession::PlayerSession(ProviderContainer &container, Channel channel, QObject *parent)
    : PlayerSession(container, std::move(channel), Timing{}, parent)
{
}

PlayerSession::PlayerSession(ProviderContainer &container, Channel channel, Timing timing, QObject *parent)
    : PlayerSession(container,
                    std::make_unique<PlaybackSession>(container, PlaybackSurface::full, playbackTiming(timing)), nullptr,
                    std::move(channel), timing, parent)
{
}

PlaybackTiming PlayerSession::playbackTiming(const Timing &timing)
{
    return {timing.leaseHeartbeat, timing.stallTimeout, timing.openTimeout};
}

PlayerSession::PlayerSession(ProviderContainer &container, PlaybackSession &playback, Channel channel, Timing timing,
                             QObject *parent)
    : PlayerSession(container, nullptr, &playback, std::move(channel), timing, parent)
{
}

PlayerSession::PlayerSession(ProviderContainer &container, std::unique_ptr<PlaybackSession> owned,
                             PlaybackSession *playback, Channel channel, Timing timing, QObject *parent)
    : QObject(parent)
    , m_container(container)
    , m_watch(container)
    , m_channel(std::move(channel))
    , m_kind(itemKindOf(m_channel))
    , m_timing(timing)
    , m_ownedPlayback(std::move(owned))
    , m_playback(playback ? playback : m_ownedPlayback.get())
    , m_player(m_playback->ensurePlayer(m_channel))
{
    m_saveTimer.setInterval(m_timing.save);
    connect(&m_saveTimer, &QTimer::timeout, this, &PlayerSession::savePosition);
    m_watchingHeartbeat.setInterval(m_timing.watchingHeartbeat);
    connect(&m_watchingHeartbeat, &QTimer::timeout, this, [this] {
        if (const auto action = m_events.heartbeatTick(m_playing))
            sendWatchingEvent(*action);
    });
}

PlayerSession::~PlayerSession()
{
    if (!m_disposed)
        dispose();
}

void PlayerSession::start()
{
    if (m_started || m_disposed)
        return;
    m_started = true;
    subscribe();
    // A stream handed over from another surface goes on where it is: no resume, and what the engine
    // reported before this session listened is taken as it stands.
    if (m_playback->continues(m_channel)) {
        const MediaPlayerState &state = m_player->state();
        m_resumed = true;
        m_firstPictureSeen = true;
        m_position = state.position;
        m_duration = state.duration;
        m_playing = state.playing;
        m_buffering = state.buffering;
        m_tracks = state.tracks;
        m_current = state.currentTracks;
        if (state.playing)
            QTimer::singleShot(0, this, [this] {
                if (!m_disposed)
                    onPlaying(m_player->state().playing);
            });
    }
    m_playback->play(m_channel);

    m_profileId = m_container.read(currentProfileIdProvider);
    m_watchingSink = std::make_shared<WatchingSink>();
    m_watchingSink->channelId = m_channel.id;
    m_watchingSink->title = m_channel.name;
    m_watchingSink->profileId = m_profileId;
    runDetached(loadWatchingSink(&m_container, m_watchingSink));

    const AsyncValue<SubtitlePrefs> prefsState = m_container.read(subtitlePrefsProvider);
    const SubtitlePrefs *prefs = prefsState.valueOrNull();
    if (prefs && prefs->playbackSpeed != 1.0)
        m_player->setRate(prefs->playbackSpeed);
    // Started now so that the first track list usually finds it loaded.
    [[maybe_unused]] const auto overrides = m_container.read(channelTrackOverridesProvider);

    if (!isLive())
        m_playbackNotifier = m_container.notifier(playbackProvider);

    QTimer::singleShot(0, this, &PlayerSession::pushRecent);
    if (!isLive())
        m_saveTimer.start();
    if (prefs && prefs->autoDownloadNext && isEpisodeId(m_channel.id))
        QTimer::singleShot(0, this, [this] { runDetached(prefetchNextEpisodes()); });
}

void PlayerSession::pushRecent()
{
    if (m_recentsNotifier)
        return;
    m_recentsNotifier = m_container.notifier(recentsProvider);
    // Quiet by design: the recents list is a convenience, and playback goes on without it.
    m_watch.runQuietly(m_recentsNotifier->push(m_channel.id, m_profileId));
}

// Only what the engine reports about this session's stream arrives: the binding drops what the stream left
// behind reports while this one waits for its lease or opens, and it goes when the engine is handed on.
// When the stream starts, the binding brings the engine's wait along.
void PlayerSession::subscribe()
{
    EngineBinding *engine = m_playback->binding();
    m_subscriptions.push_back(connect(engine, &EngineBinding::durationChanged, this, &PlayerSession::onDuration));
    m_subscriptions.push_back(connect(engine, &EngineBinding::positionChanged, this,
                                      [this](std::chrono::milliseconds p) { m_position = p; }));
    m_subscriptions.push_back(connect(engine, &EngineBinding::playingChanged, this, &PlayerSession::onPlaying));
    m_subscriptions.push_back(connect(engine, &EngineBinding::bufferingChanged, this, [this](bool buffering) {
        const bool was = isBuffering();
        m_buffering = buffering;
        if (was != isBuffering())
            Q_EMIT bufferingChanged(isBuffering());
    }));
    m_subscriptions.push_back(connect(engine, &EngineBinding::tracksChanged, this, &PlayerSession::onTracks));
    m_subscriptions.push_back(connect(engine, &EngineBinding::currentTracksChanged, this,
                                      [this](const CurrentTracks &current) { m_current = current; }));
    // The engine makes its own first choice after the track list it reports first, and may make it over
    // the one asked for then: by the first picture it has made it, and the stored languages choose again.
    m_subscriptions.push_back(connect(engine, &EngineBinding::pictureStarted, this, [this] {
        if (!std::exchange(m_firstPictureSeen, true))
            autoSelectTracks();
    }));
    // The playback session's own reports come through the same hold and end with it.
    m_subscriptions.push_back(
        connect(engine, &EngineBinding::capacityRefused, this, &PlayerSession::capacityRefused));
    m_subscriptions.push_back(connect(engine, &EngineBinding::openFailed, this, [this](const QString &why) {
        Q_EMIT openFailed(couldNotStart(why));
    }));
    // The session has logged the engine's own text.
    m_subscriptions.push_back(connect(engine, &EngineBinding::streamFailed, this, &PlayerSession::failStream));
    m_subscriptions.push_back(connect(engine, &EngineBinding::stalledChanged, this, [this](bool stalled) {
        if (!m_buffering)
            Q_EMIT bufferingChanged(stalled);
    }));
}

void PlayerSession::failStream(const QString &forUser)
{
    if (m_disposed)
        return;
    Q_EMIT streamFailed(m_playback->hasShownPicture() ? QStringLiteral("The stream stopped.") : couldNotStart(forUser));
}

void PlayerSession::onDuration(std::chrono::milliseconds duration)
{
    if (m_disposed)
        return;
    // A stream reopened (after the host's window, say) has no length until it has loaded again: the item's
    // length is still the one it had.
    if (duration <= 0ms && m_duration > 0ms)
        return;
    m_duration = duration;
    maybeResume();
}

void PlayerSession::onPlaying(bool playing)
{
    if (m_disposed)
        return;
    m_playing = playing;
    const WatchingEvents::Step step = m_events.playingChanged(playing);
    if (step.restartHeartbeat)
        m_watchingHeartbeat.start();
    if (step.send)
        sendWatchingEvent(*step.send);
    Q_EMIT playingChanged(playing);
}

void PlayerSession::onTracks(const MediaTracks &tracks)
{
    if (m_disposed)
        return;
    m_tracks = tracks;
    autoSelectTracks();
}

void PlayerSession::maybeResume()
{
    if (isLive() || m_resumed || wholeSeconds(m_duration) <= 0)
        return;
    m_resumed = true;
    loadChaptersIfNeeded();
    runDetached(resumeFromStore());
}

QCoro::Task<> PlayerSession::resumeFromStore()
{
    const QPointer<PlayerSession> self(this);
    const PlaybackPositions positions = co_await m_container.readAsync(playbackProvider);
    if (!self || m_disposed)
        co_return;
    const auto found = positions.constFind(m_channel.id);
    const std::optional<PlaybackPosition> stored =
        found == positions.cend() ? std::nullopt : std::optional<PlaybackPosition>(*found);
    if (const auto point = resumePoint(stored))
        m_player->seek(*point);
    else if (m_channel.startMs && *m_channel.startMs > 0)
        m_player->seek(std::chrono::milliseconds(*m_channel.startMs));
}

void PlayerSession::savePosition()
{
    if (!m_playbackNotifier)
        return;
    switch (saveStepFor(m_position, m_duration)) {
    case SaveStep::nothing:
        return;
    case SaveStep::clear:
        runDetached(m_playbackNotifier->clear(m_channel.id, m_profileId));
        if (!m_disposed) {
            maybeRemoveFromWatchlist();
            maybeDeleteFinishedDownload();
        }
        return;
    case SaveStep::save: {
        PlaybackPosition position;
        position.positionSeconds = wholeSeconds(m_position);
        position.durationSeconds = wholeSeconds(m_duration);
        position.updatedAtMs = m_container.read(clockProvider)->nowMs();
        position.title = m_channel.name;
        position.seriesKey = m_channel.seriesKey;
        runDetached(m_playbackNotifier->save(m_channel.id, std::move(position), m_profileId));
        return;
    }
    }
}

void PlayerSession::maybeRemoveFromWatchlist()
{
    if (!isFilmId(m_channel.id) || m_watchlistRemovalTried)
        return;
    m_watchlistRemovalTried = true;
    runDetached(removeFromWatchlist());
}

QCoro::Task<> PlayerSession::removeFromWatchlist()
{
    const QPointer<PlayerSession> self(this);
    const std::shared_ptr<WatchlistRemoval> watchlist = m_container.read(watchlistRemovalProvider);
    WatchlistRemoval::Outcome outcome = WatchlistRemoval::Outcome::failed;
    try {
        outcome = co_await watchlist->removeFinished(m_channel.id);
    } catch (...) {
    }
    // A failure lets the next save tick try again; nothing to remove does not.
    if (self && outcome == WatchlistRemoval::Outcome::failed)
        m_watchlistRemovalTried = false;
}

void PlayerSession::maybeDeleteFinishedDownload()
{
    if (isEpisodeId(m_channel.id))
        runDetached(m_container.read(playerDownloadsProvider)->deleteFinishedAutomatic(m_channel.id));
}

void PlayerSession::sendWatchingEvent(WatchingAction action)
{
    if (!m_watchingSink)
        return;
    m_watchingSink->send({watchingActionName(action), m_duration.count(), m_position.count()});
}

void PlayerSession::autoSelectTracks()
{
    const AsyncValue<SubtitlePrefs> prefsState = m_container.read(subtitlePrefsProvider);
    const SubtitlePrefs *prefs = prefsState.valueOrNull();
    if (!prefs)
        return;
    const AsyncValue<ChannelTrackOverrides> overridesState = m_container.read(channelTrackOverridesProvider);
    const ChannelTrackOverrides *overrides = overridesState.valueOrNull();
    const std::optional<ChannelTrackOverride> override =
        overrides ? findTrackOverride(*overrides, m_channel.id) : std::nullopt;
    const TrackChoice choice = chooseTracks(m_tracks, m_current, prefs->audioLang, prefs->subtitleLang, override);
    // What the user picked stays: a new track list (a subtitle file added, say) is no cause to undo it.
    const PickedTracks &picked = m_playback->pickedTracks();
    if (choice.audioId && !picked.audioPicked())
        runDetached(m_player->selectAudioTrack(*choice.audioId));
    if (choice.subtitleId && !picked.subtitlePicked())
        runDetached(m_player->selectSubtitleTrack(*choice.subtitleId));
}

QCoro::Task<> PlayerSession::pickAudioTrack(QString id)
{
    return m_playback->pickAudioTrack(std::move(id));
}

QCoro::Task<> PlayerSession::pickSubtitleTrack(QString id)
{
    return m_playback->pickSubtitleTrack(std::move(id));
}

QCoro::Task<> PlayerSession::pickSubtitleFile(QString source)
{
    return m_playback->pickSubtitleFile(std::move(source));
}

QCoro::Task<> PlayerSession::prefetchNextEpisodes()
{
    const QPointer<PlayerSession> self(this);
    const std::shared_ptr<NextEpisodes> episodes = m_container.read(nextEpisodesProvider);
    const std::shared_ptr<PlayerDownloads> downloads = m_container.read(playerDownloadsProvider);
    Channel current = m_channel;
    for (int queued = 0; queued < kMaxPrefetchedEpisodes; ++queued) {
        if (!self || m_disposed)
            co_return;
        NextEpisodeRequest request{current.id, current.seriesKey, current.name};
        std::optional<Channel> next;
        try {
            next = co_await episodes->next(std::move(request));
        } catch (...) {
            co_return;
        }
        if (!next)
            co_return;
        current = *next;
        try {
            co_await downloads->enqueueAutomatic(current);
        } catch (...) {
            // One episode that cannot be queued does not stop the next.
        }
    }
}

void PlayerSession::loadChaptersIfNeeded()
{
    if (m_chaptersRequested)
        return;
    m_chaptersRequested = true;
    const std::optional<QString> itemId = chapterItemId(m_channel.id);
    if (!itemId)
        return;
    const AsyncValue<SourceList> sourcesState = m_container.read(providersProvider);
    const SourceList *sources = sourcesState.valueOrNull();
    if (!sources)
        return;
    for (const IptvProviderPtr &source : *sources) {
        if (source->id != m_channel.providerId)
            continue;
        if (source->kind == ProviderKind::emby || source->kind == ProviderKind::jellyfin)
            runDetached(loadChapters(source, *itemId));
        return;
    }
}

QCoro::Task<> PlayerSession::loadChapters(IptvProviderPtr server, QString itemId)
{
    const QPointer<PlayerSession> self(this);
    const std::shared_ptr<ChapterSource> source = m_container.read(chapterSourceProvider);
    QList<Chapter> chapters;
    try {
        chapters = co_await source->chapters(std::move(server), std::move(itemId), m_requests);
    } catch (...) {
        co_return;
    }
    if (!self || m_disposed)
        co_return;
    m_chapters = std::move(chapters);
    Q_EMIT chaptersChanged();
}

void PlayerSession::setCovered(bool covered)
{
    if (m_disposed)
        return;
    if (covered && !m_volumeBeforeCover) {
        bool ok = false;
        const double volume = m_player->propertyText("volume").toDouble(&ok);
        m_volumeBeforeCover = ok ? volume : 100.0;
        m_player->setVolume(0);
    } else if (!covered && m_volumeBeforeCover) {
        m_player->setVolume(*std::exchange(m_volumeBeforeCover, std::nullopt));
    }
}

void PlayerSession::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_requests.cancel();
    // The engine's own position counts only while it reads the stream: while another viewer has it, the
    // stream stands where it went over; while the engine opens it again, where it was given back.
    if (!m_player->isOpening())
        m_position = std::max(m_position, m_playback->position());
    savePosition();
    if (m_started && !m_lastPositionAwaited)
        sendWatchingEvent(m_events.dispose(m_duration, m_position));
    m_saveTimer.stop();
    m_watchingHeartbeat.stop();
    for (const QMetaObject::Connection &subscription : m_subscriptions)
        disconnect(subscription);
    m_subscriptions.clear();
    // A shared engine stays for the next channel; an own one goes back to the registry.
    if (m_ownedPlayback)
        m_ownedPlayback->release();
    else
        m_playback->releaseStream();
}

QCoro::Task<> PlayerSession::finish()
{
    // Played, if only for a moment: it is among the recents before another profile takes over.
    if (m_started && !m_disposed)
        pushRecent();
    const std::shared_ptr<PlaybackNotifier> positions = m_playbackNotifier;
    const std::shared_ptr<RecentsNotifier> recents = m_recentsNotifier;
    dispose();
    // Nothing of this session is touched from here on: it may go meanwhile. A store runs its changes in
    // the order asked, so what disposal queued is written once the store's turn comes round.
    if (positions)
        co_await positions->changesWritten();
    if (recents)
        co_await recents->changesWritten();
}

PlayerSession::StoppedAt PlayerSession::disposeWhileElsewhere()
{
    if (m_disposed)
        return {};
    m_lastPositionAwaited = true;
    dispose();
    setParent(&m_container);
    const QPointer<PlayerSession> self(this);
    return [self](std::optional<std::chrono::milliseconds> at) {
        if (self)
            self->hearLastPosition(at);
    };
}

void PlayerSession::hearLastPosition(std::optional<std::chrono::milliseconds> at)
{
    if (!std::exchange(m_lastPositionAwaited, false))
        return;
    deleteLater();
    if (at) {
        m_position = *at;
        // Written for the profile that watched; dropped if another has taken over meanwhile, so the point
        // saved at disposal stays the watcher's.
        savePosition();
    }
    if (m_started)
        sendWatchingEvent(m_events.dispose(m_duration, m_position));
}

void PlayerSession::runDetached(QCoro::Task<> task)
{
    m_watch.runQuietly(std::move(task));
}

}  // namespace velmora
