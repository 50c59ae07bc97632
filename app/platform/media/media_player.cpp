#include "platform/media/media_player.h"

#include "platform/errors.h"
#include "platform/media/mpv_track_list.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <mpv/client.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace velmora {

namespace media_detail {

// Shared between the player and mpv's threads. mpv may call the wakeup callback at any time until the core
// is gone, so the callback reaches the player only through this relay, and the player unhooks itself
// (under the lock) before it releases the core or dies.
struct WakeupRelay
{
    std::mutex mutex;
    MediaPlayer *target = nullptr;
    std::atomic<bool> drainPosted{false};
};

}  // namespace media_detail

namespace {

using namespace std::chrono_literals;

constexpr auto kCoalesceInterval = 80ms;  // about 12 Hz
constexpr auto kDrainBudget = 4ms;        // of engine events handled in one turn of the event loop
constexpr int kReleasedError = -10000;    // a request cut short because the player was released

#if defined(Q_OS_LINUX)
// The audio outputs the engine tries on Linux, in its own order, less SDL and JACK. When no sound server
// or device answers first and several players open at once, as the multi-view's tiles do, SDL's one audio
// state for the whole process crashes, and JACK's client library hangs the player's release. PipeWire's
// and PulseAudio's servers carry JACK's clients on a desktop anyway.
constexpr const char *kAudioOutputs = "pipewire,pulse,alsa";
#endif

// Observer ids of the properties we watch.
enum Observed : std::uint64_t {
    ObservePause = 1,
    ObserveTimePos,
    ObserveDuration,
    ObserveCacheTime,
    ObservePausedForCache,
    ObserveTrackList,
    ObserveVid,
    ObserveAid,
    ObserveSid,
    ObserveWidth,
    ObserveHeight,
    ObserveIdle,
};

QList<MediaOption> &extraCreationOptions()
{
    static QList<MediaOption> options;
    return options;
}

std::chrono::milliseconds toMs(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return 0ms;
    return std::chrono::milliseconds(static_cast<qint64>(seconds * 1000.0));
}

QString engineErrorText(int error)
{
    if (error == kReleasedError)
        return QStringLiteral("the player was released");
    return QString::fromUtf8(mpv_error_string(error));
}

void setOption(mpv_handle *handle, const QByteArray &name, const QByteArray &value)
{
    const int rc = mpv_set_option_string(handle, name.constData(), value.constData());
    if (rc < 0)
        qWarning("media engine: option %s=%s refused: %s", name.constData(), value.constData(), mpv_error_string(rc));
}

// Only the protocols our sources use may be opened from inside a stream (playlists, HLS segments).
void setProtocolWhitelist(mpv_handle *handle)
{
    QByteArray key = "protocol_whitelist";
    QByteArray value = "udp,rtp,tcp,tls,data,file,http,https,crypto";
    char *keys[] = {key.data()};
    mpv_node values[1];
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = value.data();
    mpv_node_list list{1, values, keys};
    mpv_node map;
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    const int rc = mpv_set_option(handle, "demuxer-lavf-o", MPV_FORMAT_NODE, &map);
    if (rc < 0)
        qWarning("media engine: protocol whitelist refused: %s", mpv_error_string(rc));
}

}  // namespace

void MediaPlayer::setExtraCreationOptions(QList<MediaOption> options)
{
    extraCreationOptions() = std::move(options);
}

MediaPlayer::MediaPlayer(MediaPlayerOptions options, QObject *parent)
    : QObject(parent)
    , m_relay(std::make_shared<media_detail::WakeupRelay>())
{
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(kCoalesceInterval);
    connect(&m_coalesce, &QTimer::timeout, this, &MediaPlayer::flushCoalesced);

    // mpv refuses to start under a locale whose decimal separator is not '.'.
    std::setlocale(LC_NUMERIC, "C");
    m_handle = mpv_create();
    if (!m_handle) {
        qWarning("media engine: mpv_create failed");
        return;
    }
    const QByteArray buffer = QByteArray::number(options.demuxerBufferBytes);
    setOption(m_handle, "vo", "null");
    setOption(m_handle, "config", "no");
    setOption(m_handle, "ytdl", "no");
    setOption(m_handle, "audio-fallback-to-null", "yes");
#if defined(Q_OS_LINUX)
    setOption(m_handle, "ao", kAudioOutputs);
#endif
    setOption(m_handle, "demuxer-max-bytes", buffer);
    setOption(m_handle, "demuxer-max-back-bytes", buffer);
    setProtocolWhitelist(m_handle);
    for (const auto &[name, value] : extraCreationOptions())
        setOption(m_handle, name, value);
    for (const auto &[name, value] : options.extraOptions)
        setOption(m_handle, name, value);
    if (const int rc = mpv_initialize(m_handle); rc < 0) {
        qWarning("media engine: mpv_initialize failed: %s", mpv_error_string(rc));
        mpv_terminate_destroy(m_handle);
        m_handle = nullptr;
        return;
    }
    // Errors only; nothing reads them, and they would name URLs with their credentials.
    mpv_request_log_messages(m_handle, "error");

    mpv_observe_property(m_handle, ObservePause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(m_handle, ObserveTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_handle, ObserveDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_handle, ObserveCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_handle, ObservePausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(m_handle, ObserveTrackList, "track-list", MPV_FORMAT_NODE);
    mpv_observe_property(m_handle, ObserveVid, "vid", MPV_FORMAT_STRING);
    mpv_observe_property(m_handle, ObserveAid, "aid", MPV_FORMAT_STRING);
    mpv_observe_property(m_handle, ObserveSid, "sid", MPV_FORMAT_STRING);
    mpv_observe_property(m_handle, ObserveWidth, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(m_handle, ObserveHeight, "dheight", MPV_FORMAT_INT64);
    mpv_observe_property(m_handle, ObserveIdle, "idle-active", MPV_FORMAT_FLAG);

    m_relay->target = this;
    mpv_set_wakeup_callback(m_handle, &MediaPlayer::onWakeup, m_relay.get());
}

MediaPlayer::~MediaPlayer()
{
    // Nobody awaits this release; the core goes down in the background.
    startRelease();
}

void MediaPlayer::onWakeup(void *context)
{
    // Runs on an mpv thread: post one drain and return, never call into mpv from here.
    auto *relay = static_cast<media_detail::WakeupRelay *>(context);
    if (relay->drainPosted.exchange(true))
        return;
    std::lock_guard lock(relay->mutex);
    if (MediaPlayer *player = relay->target)
        QMetaObject::invokeMethod(player, &MediaPlayer::drainEvents, Qt::QueuedConnection);
}

bool MediaPlayer::isReleased() const
{
    return m_releaseStarted && m_releaseDone.isFinished();
}

void MediaPlayer::drainEvents()
{
    m_relay->drainPosted = false;
    QPointer<MediaPlayer> self(this);
    QElapsedTimer spent;
    spent.start();
    while (self && m_handle) {
        // A new file's start brings a burst of events: the rest waits for the next turn of the event loop,
        // so painting and input are never held up by a whole burst.
        if (spent.elapsed() >= kDrainBudget.count()) {
            if (!m_relay->drainPosted.exchange(true))
                QMetaObject::invokeMethod(this, &MediaPlayer::drainEvents, Qt::QueuedConnection);
            return;
        }
        const mpv_event *event = mpv_wait_event(m_handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            return;
        handleEvent(*event);
    }
}

void MediaPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        handlePropertyChange(event.reply_userdata, property->format == MPV_FORMAT_NONE ? nullptr : property->data);
        break;
    }
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_COMMAND_REPLY:
        finishRequest(event.reply_userdata, event.error);
        break;
    case MPV_EVENT_START_FILE: {
        const QPointer<MediaPlayer> self(this);
        m_firstFramePending = true;
        m_opening = false;
        m_loading = true;
        m_fileLoaded = false;
        m_idle = false;
        // The file before has gone with its connection by the time the next one starts.
        finishLetGo();
        resetTimes(std::exchange(m_openStart, std::nullopt).value_or(0ms));
        updateBuffering();
        if (self && m_state.completed) {
            m_state.completed = false;
            Q_EMIT completedChanged(false);
        }
        if (self)
            Q_EMIT fileStarted();
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        m_fileLoaded = true;
        updatePlaying();
        break;
    case MPV_EVENT_PLAYBACK_RESTART: {
        const QPointer<MediaPlayer> self(this);
        m_loading = false;
        updateBuffering();
        if (self)
            Q_EMIT playbackRestarted();
        break;
    }

    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        handleEndFile(end->reason, end->error);
        break;
    }
    default:
        break;
    }
}

void MediaPlayer::handlePropertyChange(std::uint64_t id, const void *data)
{
    const auto flagValue = [data] { return data && *static_cast<const int *>(data) != 0; };
    const auto doubleValue = [data] { return data ? *static_cast<const double *>(data) : 0.0; };
    const auto textValue = [data](const char *absent) {
        return data ? QString::fromUtf8(*static_cast<char *const *>(data)) : QString::fromLatin1(absent);
    };
    switch (id) {
    case ObservePause:
        m_paused = flagValue();
        updatePlaying();
        break;
    case ObserveTimePos:
        // Unavailable after the end: keep the last position (and duration, buffer) until the next file starts.
        if (!data)
            break;
        m_state.position = toMs(doubleValue());
        m_positionDirty = true;
        if (!m_coalesce.isActive())
            m_coalesce.start();
        break;
    case ObserveDuration:
        if (!data)
            break;
        if (const auto duration = toMs(doubleValue()); duration != m_state.duration) {
            m_state.duration = duration;
            Q_EMIT durationChanged(duration);
        }
        break;
    case ObserveCacheTime:
        if (!data)
            break;
        m_state.buffer = toMs(doubleValue());
        m_bufferDirty = true;
        if (!m_coalesce.isActive())
            m_coalesce.start();
        break;
    case ObservePausedForCache:
        m_pausedForCache = flagValue();
        updateBuffering();
        break;
    case ObserveTrackList: {
        MediaTracks tracks = data ? media_detail::tracksFromNode(*static_cast<const mpv_node *>(data)) : MediaTracks{};
        if (tracks != m_state.tracks) {
            m_state.tracks = std::move(tracks);
            Q_EMIT tracksChanged(m_state.tracks);
        }
        updateCurrentTracks();
        break;
    }
    case ObserveVid:
        m_videoId = textValue("no");
        updateCurrentTracks();
        break;
    case ObserveAid:
        m_audioId = textValue("no");
        updateCurrentTracks();
        break;
    case ObserveSid:
        m_subtitleId = textValue("no");
        updateCurrentTracks();
        break;
    case ObserveIdle:
        m_idle = flagValue();
        if (m_idle)
            finishLetGo();
        break;
    case ObserveWidth:
    case ObserveHeight: {
        const int value = data ? static_cast<int>(*static_cast<const int64_t *>(data)) : 0;
        QSize size = m_state.videoSize;
        if (id == ObserveWidth)
            size.setWidth(value);
        else
            size.setHeight(value);
        if (size != m_state.videoSize) {
            m_state.videoSize = size;
            Q_EMIT videoSizeChanged(size);
        }
        break;
    }
    default:
        break;
    }
}

void MediaPlayer::handleEndFile(int reason, int error)
{
    m_fileLoaded = false;
    m_loading = false;
    flushCoalesced();
    updateBuffering();
    updatePlaying();
    // The end of a file that a later open replaces: its failure or end is not the new stream's.
    if (m_opening)
        return;
    if (reason == MPV_END_FILE_REASON_EOF) {
        if (!m_state.completed) {
            m_state.completed = true;
            Q_EMIT completedChanged(true);
        }
    } else if (reason == MPV_END_FILE_REASON_ERROR) {
        // The engine's own log lines name the URL, which may carry credentials: only the error code's text.
        reportError(QStringLiteral("Playback failed: %1").arg(engineErrorText(error)));
    }
}

void MediaPlayer::resetTimes(std::chrono::milliseconds position)
{
    m_state.position = position;
    m_state.buffer = 0ms;
    m_positionDirty = m_bufferDirty = true;
    if (!m_coalesce.isActive())
        m_coalesce.start();
    if (m_state.duration != 0ms) {
        m_state.duration = 0ms;
        Q_EMIT durationChanged(0ms);
    }
}

void MediaPlayer::reportError(const QString &message)
{
    Q_EMIT errorOccurred(message);
}

void MediaPlayer::flushCoalesced()
{
    m_coalesce.stop();
    QPointer<MediaPlayer> self(this);
    if (m_positionDirty) {
        m_positionDirty = false;
        Q_EMIT positionChanged(m_state.position);
    }
    if (self && m_bufferDirty) {
        m_bufferDirty = false;
        Q_EMIT bufferChanged(m_state.buffer);
    }
}

void MediaPlayer::updatePlaying()
{
    const bool playing = m_fileLoaded && !m_paused;
    if (playing != m_state.playing) {
        m_state.playing = playing;
        Q_EMIT playingChanged(playing);
    }
}

void MediaPlayer::updateBuffering()
{
    const bool buffering = m_loading || m_pausedForCache;
    if (buffering != m_state.buffering) {
        m_state.buffering = buffering;
        Q_EMIT bufferingChanged(buffering);
    }
}

void MediaPlayer::updateCurrentTracks()
{
    CurrentTracks current{media_detail::trackById(m_state.tracks.video, m_videoId),
                          media_detail::trackById(m_state.tracks.audio, m_audioId),
                          media_detail::trackById(m_state.tracks.subtitle, m_subtitleId)};
    if (current != m_state.currentTracks) {
        m_state.currentTracks = std::move(current);
        Q_EMIT currentTracksChanged(m_state.currentTracks);
    }
}

void MediaPlayer::finishRequest(std::uint64_t id, int error)
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end())
        return;
    const std::shared_ptr<QPromise<int>> promise = it->second;
    m_requests.erase(it);
    // The awaiting coroutine resumes from the event loop, not inside this drain.
    promise->addResult(error);
    promise->finish();
}

QCoro::Task<> MediaPlayer::awaitReply(std::uint64_t id, QString what)
{
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    QFuture<int> reply = promise->future();
    m_requests.emplace(id, std::move(promise));
    const int error = co_await reply;
    // The player may be gone by now: only locals from here on.
    if (error < 0)
        throw Exception(QStringLiteral("%1 failed: %2").arg(what, engineErrorText(error)));
}

QCoro::Task<> MediaPlayer::awaitLetGo()
{
    if (m_idle || !m_handle || m_releaseStarted)
        co_return;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    m_letGoWaiters.push_back(std::move(promise));
    co_await done;
}

void MediaPlayer::finishLetGo()
{
    for (const std::shared_ptr<QPromise<void>> &promise : std::exchange(m_letGoWaiters, {}))
        promise->finish();
}

QCoro::Task<> MediaPlayer::command(QList<QByteArray> args, QString what)
{
    if (!m_handle || m_releaseStarted)
        throw Exception(QStringLiteral("%1 failed: %2").arg(what, engineErrorText(kReleasedError)));
    std::vector<const char *> argv;
    for (const QByteArray &arg : args)
        argv.push_back(arg.constData());
    argv.push_back(nullptr);
    const std::uint64_t id = m_nextRequest++;
    if (const int rc = mpv_command_async(m_handle, id, argv.data()); rc < 0)
        throw Exception(QStringLiteral("%1 failed: %2").arg(what, engineErrorText(rc)));
    co_await awaitReply(id, std::move(what));
}

QCoro::Task<> MediaPlayer::namedCommand(QList<MediaOption> args, QString what)
{
    if (!m_handle || m_releaseStarted)
        throw Exception(QStringLiteral("%1 failed: %2").arg(what, engineErrorText(kReleasedError)));
    std::vector<char *> keys;
    std::vector<mpv_node> values;
    for (MediaOption &arg : args) {
        keys.push_back(arg.first.data());
        mpv_node value{};
        value.format = MPV_FORMAT_STRING;
        value.u.string = arg.second.data();
        values.push_back(value);
    }
    mpv_node_list list{int(values.size()), values.data(), keys.data()};
    mpv_node map{};
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    const std::uint64_t id = m_nextRequest++;
    if (const int rc = mpv_command_node_async(m_handle, id, &map); rc < 0)
        throw Exception(QStringLiteral("%1 failed: %2").arg(what, engineErrorText(rc)));
    co_await awaitReply(id, std::move(what));
}

void MediaPlayer::commandLater(QList<QByteArray> args)
{
    if (!m_handle || m_releaseStarted)
        return;
    std::vector<const char *> argv;
    for (const QByteArray &arg : args)
        argv.push_back(arg.constData());
    argv.push_back(nullptr);
    mpv_command_async(m_handle, 0, argv.data());
}

void MediaPlayer::setPropertyLater(const QByteArray &name, const QByteArray &value)
{
    if (!m_handle || m_releaseStarted)
        return;
    QByteArray copy = value;
    char *data = copy.data();
    mpv_set_property_async(m_handle, 0, name.constData(), MPV_FORMAT_STRING, &data);
}

QCoro::Task<> MediaPlayer::setProperty(QByteArray name, QString value)
{
    const QString what = QStringLiteral("Setting %1").arg(QString::fromUtf8(name));
    if (!m_handle || m_releaseStarted)
        throw Exception(QStringLiteral("%1 failed: %2").arg(what, engineErrorText(kReleasedError)));
    QByteArray text = value.toUtf8();
    char *data = text.data();
    const std::uint64_t id = m_nextRequest++;
    if (const int rc = mpv_set_property_async(m_handle, id, name.constData(), MPV_FORMAT_STRING, &data); rc < 0)
        throw Exception(QStringLiteral("%1 failed: %2").arg(what, engineErrorText(rc)));
    co_await awaitReply(id, what);
}

QString MediaPlayer::propertyText(const QByteArray &name) const
{
    if (!m_handle || m_releaseStarted)
        return {};
    char *value = mpv_get_property_string(m_handle, name.constData());
    if (!value)
        return {};
    QString text = QString::fromUtf8(value);
    mpv_free(value);
    return text;
}

QCoro::Task<> MediaPlayer::open(QString source, bool play, std::optional<std::chrono::milliseconds> start)
{
    const QUrl url(source);
    if (url.isLocalFile())
        source = url.toLocalFile();
    setPropertyLater("pause", play ? "no" : "yes");
    QPointer<MediaPlayer> self(this);
    const QString what = QStringLiteral("Opening the stream");
    m_opening = true;
    m_openStart = start;
    // mpv keeps a track chosen at run time as its option for every file after, where the same number names
    // another track or none. Set for the file alone, the choice goes back to the engine's when it ends,
    // and one made while no file played is not the next file's either.
    QByteArray options = QByteArrayLiteral("vid=auto,aid=auto,sid=auto");
    if (start) {
        const double seconds = double(std::max<qint64>(start->count(), 0)) / 1000.0;
        options += ",start=" + QByteArray::number(seconds, 'f', 3);
    }
    try {
        // Named, the file's own options are the same argument whatever mpv's version adds before it.
        QList<MediaOption> args;
        args.append({QByteArrayLiteral("name"), QByteArrayLiteral("loadfile")});
        args.append({QByteArrayLiteral("url"), source.toUtf8()});
        args.append({QByteArrayLiteral("flags"), QByteArrayLiteral("replace")});
        args.append({QByteArrayLiteral("options"), options});
        co_await namedCommand(std::move(args), what);
    } catch (const Exception &failure) {
        // Refused: no file starts for this request.
        if (self) {
            self->m_opening = false;
            self->m_openStart.reset();
        }
        // A request the engine refused at once is the open failure itself; a released player is not.
        if (self && !self->m_releaseStarted)
            self->reportError(failure.message());
        throw;
    }
}

void MediaPlayer::play()
{
    setPropertyLater("pause", "no");
}

void MediaPlayer::pause()
{
    setPropertyLater("pause", "yes");
}

void MediaPlayer::playOrPause()
{
    commandLater({"cycle", "pause"});
}

void MediaPlayer::seek(std::chrono::milliseconds position)
{
    commandLater({"seek", QByteArray::number(position.count() / 1000.0, 'f', 3), "absolute"});
}

void MediaPlayer::setRate(double rate)
{
    setPropertyLater("speed", QByteArray::number(rate, 'g', 6));
}

void MediaPlayer::setVolume(double volume)
{
    setPropertyLater("volume", QByteArray::number(volume, 'g', 6));
}

QCoro::Task<> MediaPlayer::selectVideoTrack(QString id)
{
    return setProperty("vid", std::move(id));
}

QCoro::Task<> MediaPlayer::selectAudioTrack(QString id)
{
    return setProperty("aid", std::move(id));
}

QCoro::Task<> MediaPlayer::selectSubtitleTrack(QString id)
{
    return setProperty("sid", std::move(id));
}

QCoro::Task<> MediaPlayer::addSubtitle(QString source, QString title, QString language, SubtitleAdd add)
{
    const QUrl url(source);
    if (url.isLocalFile())
        source = url.toLocalFile();
    // "auto" leaves the selection as it is: nothing here asks the engine for subtitles of its own choosing.
    QList<QByteArray> args{"sub-add", source.toUtf8(), add == SubtitleAdd::selected ? "select" : "auto"};
    if (!title.isEmpty() || !language.isEmpty())
        args << title.toUtf8();
    if (!language.isEmpty())
        args << language.toUtf8();
    return command(std::move(args), QStringLiteral("Adding the subtitle"));
}

QCoro::Task<> MediaPlayer::stop()
{
    const QPointer<MediaPlayer> self(this);
    QList<QByteArray> args{QByteArrayLiteral("stop")};
    co_await command(std::move(args), QStringLiteral("Stopping"));
    // mpv answers as soon as it has taken the request; the stream and its connection go a moment later.
    if (self)
        co_await self->awaitLetGo();
}

void MediaPlayer::setRenderContext(std::unique_ptr<VideoRenderContext> context)
{
    freeRenderContext();
    if (!context || !m_handle || m_releaseStarted)
        return;
    m_renderContext = std::move(context);
    // The context is freed before this player goes, so the hook never outlives it. Queued: the one who
    // hears it may drop the player, which must not happen inside a render.
    m_renderContext->setNewFrameHook([this] {
        if (m_firstFramePending.exchange(false))
            QMetaObject::invokeMethod(
                this, [this] {
                    if (!m_releaseStarted)
                        Q_EMIT firstFrameShown();
                }, Qt::QueuedConnection);
    });
    setPropertyLater("vo", "libmpv");
}

void MediaPlayer::freeRenderContext()
{
    if (!m_renderContext)
        return;
    Q_EMIT renderContextGoing();
    // Synchronous on purpose: the video output must have left the render context before it is freed, or
    // mpv tears the video down by force and deselects the video track. A released core has no output left.
    if (m_handle && !m_releaseStarted) {
        if (const int rc = mpv_set_property_string(m_handle, "vo", "null"); rc < 0)
            qWarning("media engine: video output not switched back: %s", mpv_error_string(rc));
    }
    m_renderContext.reset();
}

void MediaPlayer::startRelease()
{
    if (m_releaseStarted)
        return;
    m_releaseStarted = true;
    Q_EMIT releasing();
    // mpv needs its render context gone before the core goes.
    freeRenderContext();
    {
        std::lock_guard lock(m_relay->mutex);
        m_relay->target = nullptr;
    }
    m_coalesce.stop();
    auto pending = std::exchange(m_requests, {});
    for (auto &[id, promise] : pending) {
        promise->addResult(kReleasedError);
        promise->finish();
    }
    finishLetGo();
    mpv_handle *handle = std::exchange(m_handle, nullptr);
    if (!handle) {
        m_releaseDone = QtFuture::makeReadyFuture();
        return;
    }
    // The relay must outlive the core: mpv may still wake it up while terminating.
    m_releaseDone = QtConcurrent::run([handle, relay = m_relay] { mpv_terminate_destroy(handle); });
}

QCoro::Task<> MediaPlayer::release()
{
    startRelease();
    QFuture<void> done = m_releaseDone;
    co_await done;
}

}  // namespace velmora
