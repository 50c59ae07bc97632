#pragma once

// The life of one full-window playback, from the first frame to disposal: the registry player of the
// item's kind, the stream (a completed download, else a lease through the broker), resume and the periodic
// save of films and episodes, the recents entry, the watching events, the automatic track choice, the
// playback speed, the next-episode prefetch and the chapters. One session plays one channel; switching
// channel disposes it and starts another over the same PlaybackSession, which keeps the engine.
//
// Every continuation after a wait checks that the session lives and is not disposed before it touches
// anything; a lease granted after disposal is released at once.

#include "data/channel.h"
#include "data/player/playback_session.h"
#include "data/player/item_kind.h"
#include "data/player/player_outside_areas.h"
#include "data/player/watching_events.h"
#include "platform/media/media_player.h"
#include "platform/state/watch.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class PlaybackNotifier;
class RecentsNotifier;

struct WatchingSink;

class PlayerSession : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        std::chrono::milliseconds save{std::chrono::seconds(10)};
        std::chrono::milliseconds leaseHeartbeat = StreamLeaseHolder::kHeartbeatPeriod;
        std::chrono::milliseconds watchingHeartbeat = WatchingEvents::kHeartbeatPeriod;
        // How long a playing stream may deliver nothing before it counts as stopped; none: the profile's.
        std::optional<std::chrono::milliseconds> stallTimeout;
        // How long a stream may take from the start to its first picture; none: the profile's.
        std::optional<std::chrono::milliseconds> openTimeout;
    };
    // A playing stream whose position stands still this long shows as buffering.
    static constexpr std::chrono::milliseconds kStallAfter = PlaybackSession::kStallAfter;
    // What the engine side of a session of this timing is made with.
    [[nodiscard]] static PlaybackTiming playbackTiming(const Timing &timing);

    // Takes the player from the registry at once, so a view can show it before the stream opens. Disposal
    // hands it back.
    PlayerSession(ProviderContainer &container, Channel channel, Timing timing, QObject *parent = nullptr);
    PlayerSession(ProviderContainer &container, Channel channel, QObject *parent = nullptr);
    // Plays on the engine of playback, which outlives it: disposal only lets the stream's lease go.
    PlayerSession(ProviderContainer &container, PlaybackSession &playback, Channel channel, Timing timing,
                  QObject *parent = nullptr);
    // Disposes when that has not happened yet.
    ~PlayerSession() override;

    // Subscribes to the engine and starts opening the stream without waiting for it.
    void start();
    // Saves, sends the last watching event, releases the lease and hands the player back to the registry.
    void dispose();
    // Disposes, and completes once the last position (and the recents entry) are written: another profile
    // may take over then.
    [[nodiscard]] QCoro::Task<> finish();
    // Where another viewer that had the stream stopped it, once it has said: none when it says nothing.
    // Called at most once.
    using StoppedAt = std::function<void(std::optional<std::chrono::milliseconds>)>;
    // Disposes while another viewer (the host's floating window) plays the stream, whose position only that
    // viewer knows: where the stream went over to it is saved now, and the session outlives its page (not
    // the container) until the answer comes. Where the viewer stopped is then the last position, saved
    // while the profile that watched is still the current one, and the last watching event goes with it.
    [[nodiscard]] StoppedAt disposeWhileElsewhere();

    // The user's own choice of a track: the stored languages choose that kind no more on this stream, and
    // the stream opened again gets it back. Each fails when the engine refuses.
    [[nodiscard]] QCoro::Task<> pickAudioTrack(QString id);
    [[nodiscard]] QCoro::Task<> pickSubtitleTrack(QString id);
    // An external subtitle file (a web address or a path), added and selected.
    [[nodiscard]] QCoro::Task<> pickSubtitleFile(QString source);

    // A covered session is muted; uncovering restores the volume it had. Lease and position stay.
    void setCovered(bool covered);

    [[nodiscard]] const Channel &channel() const { return m_channel; }
    [[nodiscard]] ItemKind kind() const { return m_kind; }
    [[nodiscard]] bool isLive() const { return m_kind == ItemKind::live; }
    [[nodiscard]] bool isDisposed() const { return m_disposed; }
    [[nodiscard]] const std::shared_ptr<MediaPlayer> &player() const { return m_player; }
    [[nodiscard]] const std::optional<StreamLease> &lease() const { return m_playback->lease(); }
    [[nodiscard]] bool isLeaseHeartbeating() const { return m_playback->isLeaseHeartbeating(); }
    // The completed download's path when there is one, else the channel's own URL; never the lease's.
    [[nodiscard]] QString resolveUrl() const { return m_playback->localPath().value_or(m_channel.url); }
    [[nodiscard]] std::chrono::milliseconds position() const { return m_position; }
    [[nodiscard]] std::chrono::milliseconds duration() const { return m_duration; }
    [[nodiscard]] bool isPlaying() const { return m_playing; }
    // The engine's own wait for data, or a playing stream that has delivered nothing for a while; never while
    // another viewer plays the stream.
    [[nodiscard]] bool isBuffering() const
    {
        return (m_buffering || m_playback->isStalled()) && !m_playback->isSuspended();
    }
    [[nodiscard]] const MediaTracks &tracks() const { return m_tracks; }
    [[nodiscard]] const CurrentTracks &currentTracks() const { return m_current; }
    [[nodiscard]] const QList<Chapter> &chapters() const { return m_chapters; }

Q_SIGNALS:
    // Every account of the stream's pool is full; message says so.
    void capacityRefused(const QString &message);
    // "Could not start stream: ..." (redacted): the broker, the lease or the engine's open failed.
    void openFailed(const QString &message);
    // A stream that failed in the engine after it was opened: "The stream stopped." once it had shown a
    // picture (also when it delivered nothing for the stall time-out), else as above (also when it showed
    // nothing within the open time-out).
    void streamFailed(const QString &message);
    void bufferingChanged(bool buffering);
    void playingChanged(bool playing);
    void chaptersChanged();

private:
    PlayerSession(ProviderContainer &container, std::unique_ptr<PlaybackSession> owned, PlaybackSession *playback,
                  Channel channel, Timing timing, QObject *parent);

    [[nodiscard]] QCoro::Task<> resumeFromStore();
    [[nodiscard]] QCoro::Task<> prefetchNextEpisodes();
    [[nodiscard]] QCoro::Task<> removeFromWatchlist();
    [[nodiscard]] QCoro::Task<> loadChapters(IptvProviderPtr server, QString itemId);

    // Once per session, for the profile it plays for.
    void pushRecent();
    void subscribe();
    void onDuration(std::chrono::milliseconds duration);
    void onPlaying(bool playing);
    void onTracks(const MediaTracks &tracks);
    void maybeResume();
    void savePosition();
    void maybeRemoveFromWatchlist();
    void maybeDeleteFinishedDownload();
    void sendWatchingEvent(WatchingAction action);
    void autoSelectTracks();
    void loadChaptersIfNeeded();
    void hearLastPosition(std::optional<std::chrono::milliseconds> at);
    // A task that needs nothing from this session once started. Quiet by design: each is a background
    // chore (saving, prefetching, track choice, the watchlist) whose failure the user cannot act on.
    void runDetached(QCoro::Task<> task);
    void failStream(const QString &forUser);

    ProviderContainer &m_container;
    Watch m_watch;
    Channel m_channel;
    ItemKind m_kind;
    Timing m_timing;
    std::unique_ptr<PlaybackSession> m_ownedPlayback;
    PlaybackSession *m_playback;
    std::shared_ptr<MediaPlayer> m_player;
    // The profile it plays for, the one in use when it started: its positions, watching events and recents
    // are that profile's, and none is written while another one is in use.
    QString m_profileId;
    std::shared_ptr<PlaybackNotifier> m_playbackNotifier;
    std::shared_ptr<RecentsNotifier> m_recentsNotifier;
    std::shared_ptr<WatchingSink> m_watchingSink;
    WatchingEvents m_events;
    std::vector<QMetaObject::Connection> m_subscriptions;
    QTimer m_saveTimer;
    QTimer m_watchingHeartbeat;
    std::optional<double> m_volumeBeforeCover;

    // Cancelled when the session goes, so none of its requests outlives it.
    CancelToken m_requests;
    bool m_started = false;
    bool m_disposed = false;
    bool m_resumed = false;
    bool m_chaptersRequested = false;
    bool m_watchlistRemovalTried = false;
    // The stream has started: its tracks have arrived and the engine has made its first choice among them.
    bool m_firstPictureSeen = false;
    // The last watching event waits for where another viewer stopped the stream.
    bool m_lastPositionAwaited = false;
    std::chrono::milliseconds m_position{0};
    std::chrono::milliseconds m_duration{0};
    bool m_playing = true;
    bool m_buffering = false;
    MediaTracks m_tracks;
    CurrentTracks m_current{MediaTrack::autoTrack(), MediaTrack::autoTrack(), MediaTrack::offTrack()};
    QList<Chapter> m_chapters;
};

}  // namespace velmora
