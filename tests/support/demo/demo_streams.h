#pragma once

// Live streams that never end, made from the clip the build makes with ffmpeg: an endless MPEG-TS body
// (the clip looped seamlessly) sent at the clip's own bitrate, and a live HLS playlist that slides over
// the clip's segments (a discontinuity each time it starts over).

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace velmora::demo {

class DemoStreams : public QObject
{
    Q_OBJECT
public:
    // mediaDir holds live.ts and hls/index.m3u8 with its segments.
    explicit DemoStreams(const QString &mediaDir, QObject *parent = nullptr);

    [[nodiscard]] bool isReady() const { return !m_clip.isEmpty() && !m_segments.isEmpty(); }
    [[nodiscard]] const QByteArray &clip() const { return m_clip; }
    [[nodiscard]] double clipSeconds() const { return m_clipSeconds; }

    // Answers on socket with a chunked MPEG-TS body that loops until the client hangs up.
    void startLoop(QTcpSocket *socket, bool headOnly);
    // The same stream, but only its first seconds: then the server goes quiet and keeps the connection
    // open, as a live source whose feed stops does.
    void startStalling(QTcpSocket *socket, double seconds);
    // The playlist as a client polling now sees it; segment URIs are "<prefix><sequence>.ts".
    [[nodiscard]] QByteArray livePlaylist(const QString &prefix) const;
    // The data of a sequence number from the playlist; empty for a negative one.
    [[nodiscard]] QByteArray segment(qint64 sequence) const;

private:
    static void writeHead(QTcpSocket *socket);

    struct Segment
    {
        double seconds = 0;
        QByteArray data;
    };

    QByteArray m_clip;
    double m_clipSeconds = 0;
    QList<Segment> m_segments;
    double m_segmentSeconds = 0;
    QElapsedTimer m_clock;
};

}  // namespace velmora::demo
