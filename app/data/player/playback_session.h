#pragma once

// The engine side of every surface that plays: the full player, the mini player and the multi-view tiles.
// One registry player, made for the first channel and kept for every later one (a channel change is a
// `loadfile` replace on the same core, so no view loses its render context and nothing waits for the old
// stream to stop), the stream lease of the surface's kind, the open, the fatal errors and the release.
// The last channel asked for wins, whatever order the leases come in. The surface hears the engine, and this
// session's own reports about the stream, only through the session's binding (EngineBinding), which goes
// before the engine is handed on or released and before the session resets its state on the way out.
// The full and mini surfaces also give up on a stream that shows no picture in time or stops delivering.
//
//   PlaybackSession m_playback{container, PlaybackSurface::mini};
//   view->setPlayer(m_playback.ensurePlayer(channel).get());
//   connect(m_playback.binding(), &EngineBinding::positionChanged, this, &Surface::refresh);
//   m_playback.play(channel);      // the binding's capacityRefused / openFailed / streamFailed may follow
//   ...
//   m_playback.release();          // lease released, player handed back to the registry

#include "data/broker/stream_lease_holder.h"
#include "data/channel.h"
#include "data/player/tracked_player_profile.h"
#include "platform/media/media_track.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// What a viewer reads when the engine gives up on a stream; the engine's own words ("loading failed") mean
// nothing to them.
inline const QString kNothingPlayableText = QStringLiteral("the server sent nothing that can be played.");


class EngineBinding;
class MediaPlayer;
class TrackedPlayers;

enum class PlaybackSurface {
    full,  // the full player: a completed download or recording first, else a "live" or "vod" lease
    mini,  // the floating mini player: a completed download or recording first, else a "mini" lease
    quad,  // a multi-view tile: a "quad" lease; the player is configured once the lease is granted
};

// What the user has chosen on a stream: the stored languages leave a kind chosen alone on it, and the
// stream opened again on its surface (after the host's window, or closed by the sleep timer) gets the same
// choice back once its tracks have come.
struct PickedTracks
{
    // The track ids chosen ("auto" and "no" among them); none where nothing was chosen.
    std::optional<QString> audio;
    std::optional<QString> subtitle;
    // The subtitle files added, in order; a subtitle chosen after the last of them is its own choice above.
    // They follow the stream's own tracks, so added again in this order they come back under the same ids.
    QStringList subtitleFiles;

    [[nodiscard]] bool audioPicked() const { return audio.has_value(); }
    [[nodiscard]] bool subtitlePicked() const { return subtitle || !subtitleFiles.isEmpty(); }
    [[nodiscard]] bool any() const { return audioPicked() || subtitlePicked(); }
    friend bool operator==(const PickedTracks &, const PickedTracks &) = default;
};

// A stream on its way from one surface to another (the full player and the mini player): the engine
// keeps playing and the lease stays taken, so a one-connection pool serves both directions.
struct PlayingStream
{
    Channel channel;
    std::shared_ptr<MediaPlayer> player;
    std::shared_ptr<TrackedPlayers> players;
    std::optional<StreamLeaseHolder::Held> lease;
    std::optional<QString> localPath;
    // Whether it had shown its first picture: a stream that stops after that has stopped, not failed to start.
    bool pictureShown = false;
    // How far the session's checks had got: the surface that takes it goes on from there, so a stall already
    // seen shows at once and a wait for the first picture is not given its whole time again.
    std::optional<std::chrono::milliseconds> waitedForPicture;
    std::chrono::milliseconds standingStill{0};
    std::chrono::milliseconds lastSeenPosition{-1};
    // What the user chose goes with the stream it was chosen on, and so does a reopened stream's wait to
    // get it back.
    PickedTracks picked;
    bool restorePicks = false;
};

struct PlaybackTiming
{
    std::chrono::milliseconds leaseHeartbeat = StreamLeaseHolder::kHeartbeatPeriod;
    // How long a playing stream may deliver nothing before it counts as stopped; none: the profile's.
    std::optional<std::chrono::milliseconds> stallTimeout;
    // How long a stream may take from the request to its first picture; none: the profile's.
    std::optional<std::chrono::milliseconds> openTimeout;
};

class PlaybackSession : public QObject
{
    Q_OBJECT
public:
    // A playing stream whose position stands still this long shows as buffering.
    static constexpr std::chrono::milliseconds kStallAfter{1000};

    PlaybackSession(ProviderContainer &container, PlaybackSurface surface, PlaybackTiming timing = {},
                    QObject *parent = nullptr);
    // Releases what release() does.
    ~PlaybackSession() override;

    // The registry player; the first call makes it with the profile the channel's kind asks for, and that
    // profile stays for every later channel.
    const std::shared_ptr<MediaPlayer> &ensurePlayer(const Channel &channel);
    // Lets go of the lease held and opens channel on the same engine, without waiting for it. The old
    // stream plays on until the new one replaces it.
    void play(const Channel &channel);
    // Releases the lease; the engine and its last picture stay until the next play.
    void releaseStream();
    // Releases the lease and stops the engine's stream, which may still be waiting on its server: a stream
    // given up on neither plays on behind its failure nor holds the provider's connection.
    void stopStream();
    // Releases the lease and hands the player back to the registry; a later play starts a new player.
    void release();
    // Lets go of the playing stream, engine and lease, without stopping it; none while no stream plays
    // (nothing opened yet, or it failed) or while it is suspended. The session is then as after release().
    [[nodiscard]] std::optional<PlayingStream> handOff();
    // Another viewer (the host's picture-in-picture window) plays the stream: the engine stops reading it and
    // completes once its connection is closed. Player, lease and heartbeat, channel and position stay, and
    // nothing is opened in the engine (a lease that arrives is kept) until resumeStream or the next play.
    // A stream held closed goes over to the other viewer from where it is held.
    [[nodiscard]] QCoro::Task<> suspendStream();
    // Opens the suspended stream again, playing or paused: an item with an end at `at` (where it was
    // suspended when none), a live channel at its live edge. Nothing while not suspended. The other viewer
    // has let go of it by then. Where an item stands goes out at once as a position report: the engine
    // says nothing of it until the stream has started again.
    void resumeStream(std::optional<std::chrono::milliseconds> at, bool play);
    // The other viewer has let go, and nothing is to play now: the stream stays closed, holding no
    // connection, paused where that viewer left it (`at`, else where it was suspended), until resumeStream
    // opens it there. Nothing while not suspended. Its place and its pause go out as the engine's reports
    // would.
    void holdClosed(std::optional<std::chrono::milliseconds> at);
    [[nodiscard]] bool isSuspended() const { return m_suspension.has_value(); }
    // Closed and paused by holdClosed, with no other viewer playing it.
    [[nodiscard]] bool isHeldClosed() const { return m_suspension && m_suspension->heldClosed; }
    // Where the stream stands: while the engine does not read it, where it was suspended or is held.
    [[nodiscard]] std::chrono::milliseconds position() const;
    // Where the engine stood and whether it played when the stream was suspended.
    [[nodiscard]] std::chrono::milliseconds suspendedAt() const;
    [[nodiscard]] bool playedWhenSuspended() const { return m_suspension && m_suspension->playing; }
    // Plays on a stream another surface handed off; the next play of its channel goes on with it.
    void adopt(PlayingStream stream);
    // Whether the next play of channel goes on with an adopted stream instead of opening it.
    [[nodiscard]] bool continues(const Channel &channel) const;
    // The user's choices of tracks on the stream of the last play; a new stream starts with none.
    [[nodiscard]] const PickedTracks &pickedTracks() const { return m_picked; }
    // The user's own choice on the stream playing, noted before the engine is asked (the track list it
    // reports for it may come first). Each fails when the engine refuses, and is then not noted.
    [[nodiscard]] QCoro::Task<> pickAudioTrack(QString id);
    [[nodiscard]] QCoro::Task<> pickSubtitleTrack(QString id);
    // An external subtitle file (a web address or a path), added and selected.
    [[nodiscard]] QCoro::Task<> pickSubtitleFile(QString source);

    [[nodiscard]] PlaybackSurface surface() const { return m_surface; }
    [[nodiscard]] const std::shared_ptr<MediaPlayer> &player() const { return m_player; }
    // The one way to hear the engine held; null while none is. It goes before the engine is handed on or
    // disposed, and with it every connection made to it.
    [[nodiscard]] EngineBinding *binding() const { return m_binding.get(); }
    [[nodiscard]] const std::optional<Channel> &channel() const { return m_channel; }
    [[nodiscard]] const std::optional<StreamLease> &lease() const { return m_leases.lease(); }
    [[nodiscard]] bool isLeaseHeartbeating() const { return m_leases.isHeartbeating(); }
    // Whether the engine's reports are about the stream of the last play: it has been given that stream and
    // has started it, so they are not about a stream left behind while the lease was on its way.
    [[nodiscard]] bool engineReportsCurrent() const;
    // The completed download the full surface found for the channel playing, if any.
    [[nodiscard]] const std::optional<QString> &localPath() const { return m_localPath; }
    // Whether the stream of the last play has shown its first picture.
    [[nodiscard]] bool hasShownPicture() const { return m_pictureShown; }
    // A playing stream that has delivered nothing for a while (full and mini surfaces).
    [[nodiscard]] bool isStalled() const { return m_stalled; }

    // The session's own reports, sent through the binding (none while no engine is held):
    // - capacityRefused(message): every account of the stream's pool is full; the message (redacted) says so.
    // - openFailed(why): why the broker, the lease or the engine's open failed, in a viewer's words (the
    //   engine's own text goes to the log); the surface adds its own words.
    // - streamFailed(why): why a stream failed in the engine after it was opened, in a viewer's words; also
    //   one that showed no picture within the open time-out or delivered nothing for the stall time-out (full
    //   and mini surfaces), which is stopped. Its lease is gone by then.
    // - stalledChanged(stalled): isStalled() changed.
    // - opened(channel): the engine has taken the channel's stream.

private:
    [[nodiscard]] QCoro::Task<> open(Channel channel, quint64 generation);
    [[nodiscard]] QCoro::Task<> openStream(Channel channel, quint64 generation);
    [[nodiscard]] QCoro::Task<std::optional<QString>> downloadedPath(const Channel &channel);
    [[nodiscard]] QCoro::Task<> openInEngine(Channel channel, QString source, quint64 generation, bool play = true,
                                             std::optional<std::chrono::milliseconds> start = std::nullopt);
    [[nodiscard]] bool isCurrent(quint64 generation) const { return generation == m_generation && m_player; }
    // Whether what the engine reports is about the stream of the current play, not one it still plays
    // while the current play waits for its lease.
    [[nodiscard]] bool engineHoldsCurrent() const { return m_engineGeneration == m_generation; }
    void onCompleted();
    // Sends one of the session's own reports through the binding held: with none held, nobody hears it.
    template <typename... Params, typename... Args>
    void report(void (EngineBinding::*signal)(Params...), Args &&...args);
    void bind();
    void unbind();
    // The stall and open time-outs, while a stream is asked for on a surface that has them.
    void startWatch(bool pictureShown);
    void stopWatch();
    void checkWatch();
    void setStalled(bool stalled);
    void giveUp(const QString &why, const QString &forUser);
    // message is the engine's, for the log; the viewer reads forUser.
    void onEngineError(const QString &message, const QString &forUser = kNothingPlayableText);
    void fallBackToStream(const QString &why);
    // Where a stream the engine does not read stands, for the surface's clock and its saves.
    void reportStandingAt(std::chrono::milliseconds position);
    [[nodiscard]] QCoro::Task<> pick(PickedTracks picked, std::function<QCoro::Task<>(MediaPlayer &)> ask);
    void onFileStarted();
    void onTracks(const MediaTracks &tracks);
    // The user's choices again, on the file that started as start number fileStart.
    [[nodiscard]] QCoro::Task<> restorePicks(quint64 fileStart);

    ProviderContainer &m_container;
    PlaybackSurface m_surface;
    std::shared_ptr<TrackedPlayers> m_players;
    std::shared_ptr<MediaPlayer> m_player;
    PlaybackTiming m_timing;
    StreamLeaseHolder m_leases;
    std::unique_ptr<EngineBinding> m_binding;
    std::optional<Channel> m_channel;
    std::optional<QString> m_localPath;
    QTimer m_watch;
    // From the request to the first picture of the stream of the last play.
    std::optional<std::chrono::milliseconds> m_waitingForPicture;
    std::chrono::milliseconds m_standingStill{0};
    std::chrono::milliseconds m_lastSeenPosition{-1};
    bool m_pictureShown = false;
    bool m_stalled = false;
    // Counts plays and releases, so a wait that ends after a newer one changes nothing.
    quint64 m_generation = 0;
    // The play whose stream the engine was last given.
    quint64 m_engineGeneration = 0;
    bool m_adopted = false;
    PickedTracks m_picked;
    // A file of the stream started with choices made on it: they are made again once its tracks come.
    bool m_restorePicks = false;
    // Counts the files started on the engine held, so a restore for one gives up when the next starts.
    quint64 m_fileStarts = 0;
    struct Suspension
    {
        std::chrono::milliseconds position{0};
        bool playing = true;
        bool heldClosed = false;
    };
    std::optional<Suspension> m_suspension;
};

}  // namespace velmora
