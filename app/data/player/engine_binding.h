#pragma once

// A surface's hold on one engine: the only way the surface (a player page, the mini window, a multi-view
// tile) and its session hear the engine, and the playback session's own reports about the stream held (its
// stall check, its failures, the capacity refusal). It passes on an engine report only while the report is
// about the stream the surface plays now, never one of a stream left behind while the next one waits for its
// lease or opens; when the next stream starts, the engine's wait and position come with it, since a wait the
// engine is already in reports no change. Its PlaybackSession makes it when it takes an engine and destroys it
// before the engine is handed on, stopped for good or disposed, and before it resets its own state on the
// way out: every connection made to it goes with it, so no slot of a surface runs for an engine it no longer
// holds, whatever that engine or the session goes on to report.
//
//   connect(playback.binding(), &EngineBinding::positionChanged, this, &Page::refresh);
//   connect(playback.binding(), &EngineBinding::streamFailed, this, &Page::showFailure);

#include "data/channel.h"
#include "platform/media/media_track.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace velmora {

class MediaPlayer;

class EngineBinding : public QObject
{
    Q_OBJECT
public:
    // current: whether what the engine reports now is about the stream the surface plays.
    EngineBinding(MediaPlayer &engine, std::function<bool()> current, QObject *parent = nullptr);
    ~EngineBinding() override;

    [[nodiscard]] MediaPlayer &engine() const { return m_engine; }

Q_SIGNALS:
    // The engine's reports.
    void positionChanged(std::chrono::milliseconds position);
    void durationChanged(std::chrono::milliseconds duration);
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void completedChanged(bool completed);
    void tracksChanged(const velmora::MediaTracks &tracks);
    void currentTracksChanged(const velmora::CurrentTracks &tracks);
    // A file of the stream started (its first open, or an open again on the same stream); its tracks follow.
    void fileStarted();
    // The stream's first picture after its open, or after a seek.
    void pictureStarted();
    // A fatal failure of the stream; message is the engine's, for the log.
    void failed(const QString &message);

    // The playback session's own reports (PlaybackSession says what each means).
    void capacityRefused(const QString &message);
    void openFailed(const QString &why);
    void streamFailed(const QString &why);
    void stalledChanged(bool stalled);
    void opened(const velmora::Channel &channel);

private:
    void onFileStarted();

    MediaPlayer &m_engine;
    std::function<bool()> m_current;
};

}  // namespace velmora
