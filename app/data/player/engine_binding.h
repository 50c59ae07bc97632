#pragma once

// A surface's hold on one engine: the only way the surface (a player page, the mini window, a multi-view
// tile) and its session hear the engine. It passes on a report only while the report is about the stream
// the surface plays now, never one of a stream left behind while the next one waits for its lease or opens.
// Its PlaybackSession makes it when it takes an engine and destroys it before the engine is handed on,
// stopped for good or disposed: every connection made to it goes with it, so no slot of a surface runs for
// an engine it no longer holds, whatever that engine goes on to report.
//
//   connect(playback.binding(), &EngineBinding::positionChanged, this, &Page::refresh);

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
    void positionChanged(std::chrono::milliseconds position);
    void durationChanged(std::chrono::milliseconds duration);
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void completedChanged(bool completed);
    void tracksChanged(const velmora::MediaTracks &tracks);
    void currentTracksChanged(const velmora::CurrentTracks &tracks);
    // The stream's first picture after its open, or after a seek.
    void pictureStarted();
    // A fatal failure of the stream; message is the engine's, for the log.
    void failed(const QString &message);

private:
    MediaPlayer &m_engine;
    std::function<bool()> m_current;
};

}  // namespace velmora
