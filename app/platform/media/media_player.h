#pragma once

// One libmpv core. Commands go out asynchronously; mpv's events come back through its wakeup callback,
// which only posts a drain onto this object's (the UI) thread. Hot properties (time-pos, the buffered
// position) reach Qt signals at most about 12 times a second.
//
// Lifetime: release() takes the core down on a worker thread (mpv_terminate_destroy blocks) and can be
// awaited; once it has started no signal fires again and every command is a no-op or fails. Destroying an
// unreleased player starts the same release in the background. Never delete a player from one of its own
// signals; drop it after the emission (deleteLater) instead.

#include "platform/media/media_track.h"
#include "platform/media/video_render_context.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QPromise>
#include <QSize>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct mpv_handle;
struct mpv_event;

namespace velmora {

namespace media_detail {
struct WakeupRelay;
}

using MediaOption = QPair<QByteArray, QByteArray>;

struct MediaPlayerOptions
{
    // Applied to both "demuxer-max-bytes" and "demuxer-max-back-bytes" at creation.
    qint64 demuxerBufferBytes = 32 * 1024 * 1024;
    // Set after the built-in creation options, so they can override them (tests add "ao"="null", "untimed").
    QList<MediaOption> extraOptions;
};

// Whether a subtitle file added becomes the one shown.
enum class SubtitleAdd { selected, unselected };

// What the player last reported; each field has a change signal below.
struct MediaPlayerState
{
    bool playing = false;
    bool buffering = false;
    bool completed = false;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};
    std::chrono::milliseconds buffer{0};  // the position up to which the stream is buffered
    MediaTracks tracks;
    CurrentTracks currentTracks;
    QSize videoSize;  // display size; empty until a video frame format is known
};

class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    explicit MediaPlayer(MediaPlayerOptions options = {}, QObject *parent = nullptr);
    ~MediaPlayer() override;

    // Options every player created afterwards gets after its own (process-wide; meant for tests).
    static void setExtraCreationOptions(QList<MediaOption> options);

    // False when the engine could not be created; every command then fails or does nothing.
    [[nodiscard]] bool isValid() const { return m_handle != nullptr; }
    [[nodiscard]] bool isReleasing() const { return m_releaseStarted; }
    [[nodiscard]] bool isReleased() const;
    [[nodiscard]] const MediaPlayerState &state() const { return m_state; }
    // An open was sent and its file has not started yet: what the engine reports meanwhile is the old file's.
    [[nodiscard]] bool isOpening() const { return m_opening; }

    // A local file path, a file: URL or an http(s) stream. Playback starts unless play is false, at start when
    // one is given. Completes when the engine has taken the request; failures to load arrive on errorOccurred.
    // Every file starts with the engine's own choice of tracks: one chosen on a file before is not carried.
    [[nodiscard]] QCoro::Task<> open(QString source, bool play = true,
                                     std::optional<std::chrono::milliseconds> start = std::nullopt);
    void play();
    void pause();
    void playOrPause();
    void seek(std::chrono::milliseconds position);
    void setRate(double rate);
    void setVolume(double volume);  // 0 to 100
    // Track ids as in the track lists: "auto", "no" or a track's id; for the file playing only. Fails when
    // the engine refuses.
    [[nodiscard]] QCoro::Task<> selectVideoTrack(QString id);
    [[nodiscard]] QCoro::Task<> selectAudioTrack(QString id);
    [[nodiscard]] QCoro::Task<> selectSubtitleTrack(QString id);
    // A subtitle file path or URL, added to the subtitle list of the file playing (after its own tracks) and
    // selected unless asked otherwise. Completes once loaded.
    [[nodiscard]] QCoro::Task<> addSubtitle(QString source, QString title = {}, QString language = {},
                                            SubtitleAdd add = SubtitleAdd::selected);
    // Any engine property, set from its text form. Throws velmora::Exception when the engine refuses.
    [[nodiscard]] QCoro::Task<> setProperty(QByteArray name, QString value);
    // Reads a property's text form now (empty when it has none); blocks briefly on the engine.
    [[nodiscard]] QString propertyText(const QByteArray &name) const;
    // Completes once the engine has let go of the stream: its connection is closed by then.
    [[nodiscard]] QCoro::Task<> stop();
    [[nodiscard]] QCoro::Task<> release();

    // For VideoView's back ends: the core, and its one render context. Setting one switches the video output
    // to "libmpv" and keeps the context until release; one set before (another back end's) goes first, with
    // the output back on "null" while it is freed.
    [[nodiscard]] mpv_handle *nativeHandle() const { return m_handle; }
    [[nodiscard]] VideoRenderContext *renderContext() const { return m_renderContext.get(); }
    void setRenderContext(std::unique_ptr<VideoRenderContext> context);

Q_SIGNALS:
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void positionChanged(std::chrono::milliseconds position);
    void durationChanged(std::chrono::milliseconds duration);
    void bufferChanged(std::chrono::milliseconds buffer);
    void completedChanged(bool completed);
    void tracksChanged(const velmora::MediaTracks &tracks);
    void currentTracksChanged(const velmora::CurrentTracks &tracks);
    void videoSizeChanged(QSize size);
    // A file started: its state was reset first, and every report from here on is about it.
    void fileStarted();
    // Playback (re)started after an open or a seek: its first frame has been shown (mpv's playback-restart).
    void playbackRestarted();
    // A file's first frame reached the render context (drawn, or taken unseen while no view shows it),
    // told by the render side itself rather than the engine's event queue. Never without a render context.
    void firstFrameShown();
    // Fatal failures only: the stream could not be opened or ended with an error.

    void errorOccurred(const QString &message);
    // Emitted once, synchronously, before the core goes.
    void releasing();
    // Synchronously, right before the render context is freed (at release, or when another replaces it):
    // views let go of it now.
    void renderContextGoing();

private:
    static void onWakeup(void *context);
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void handlePropertyChange(std::uint64_t id, const void *data);
    void handleEndFile(int reason, int error);
    void finishRequest(std::uint64_t id, int error);
    [[nodiscard]] QCoro::Task<> command(QList<QByteArray> args, QString what);
    // A command with named arguments, each given as text.
    [[nodiscard]] QCoro::Task<> namedCommand(QList<MediaOption> args, QString what);
    [[nodiscard]] QCoro::Task<> awaitReply(std::uint64_t id, QString what);
    // Until the engine holds no stream (it idles, or a next file has started) or is released.
    [[nodiscard]] QCoro::Task<> awaitLetGo();
    void finishLetGo();
    void commandLater(QList<QByteArray> args);
    void setPropertyLater(const QByteArray &name, const QByteArray &value);
    void startRelease();
    void freeRenderContext();
    void flushCoalesced();
    void resetTimes(std::chrono::milliseconds position);
    void updatePlaying();
    void updateBuffering();
    void updateCurrentTracks();
    void reportError(const QString &message);

    mpv_handle *m_handle = nullptr;
    std::shared_ptr<media_detail::WakeupRelay> m_relay;
    std::uint64_t m_nextRequest = 1;
    std::map<std::uint64_t, std::shared_ptr<QPromise<int>>> m_requests;
    std::vector<std::shared_ptr<QPromise<void>>> m_letGoWaiters;
    bool m_releaseStarted = false;
    QFuture<void> m_releaseDone;
    std::unique_ptr<VideoRenderContext> m_renderContext;
    // A file started and its first frame is still to come; read by the render side's thread.
    std::atomic<bool> m_firstFramePending{false};

    MediaPlayerState m_state;
    QTimer m_coalesce;
    bool m_positionDirty = false;
    bool m_bufferDirty = false;
    bool m_fileLoaded = false;
    bool m_idle = true;
    bool m_paused = false;
    bool m_loading = false;
    bool m_seeking = false;
    bool m_pausedForCache = false;
    // An open was sent and no file has started since: what ends meanwhile belongs to a replaced file.
    bool m_opening = false;
    // Where the file asked for starts: it stands there from its start, not at 0 until the engine's first
    // report, so a stream reopened where another viewer left it never reads as unwatched.
    std::optional<std::chrono::milliseconds> m_openStart;
    QString m_videoId = QStringLiteral("auto");
    QString m_audioId = QStringLiteral("auto");
    QString m_subtitleId = QStringLiteral("auto");
};

}  // namespace velmora
