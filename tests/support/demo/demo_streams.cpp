/*
 * Turns one short clip, read into memory at construction, into live streams without an end.
 * startLoop sends each connection its own TsLoop output, paced by a timer at the clip's average
 * bitrate. For HLS no state is kept per client: livePlaylist works out its window from the time
 * since construction, and segment maps a sequence number back to a stored segment by modulo.
 */
#include "demo_streams.h"

#include "ts_loop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace velmora::demo {

namespace {

// Small and often, as a live head end sends: a reader waits tens of milliseconds for its next bytes, not
// a tenth of a second.
constexpr int kTickMs = 20;
constexpr double kHeadStartSeconds = 3;     // a burst up front so players start at once
constexpr qint64 kMaxQueuedBytes = 1 << 20; // never run ahead of a slow reader
constexpr int kWindowSegments = 4;
constexpr qsizetype kPieceBytes = 48 * 1024;

// A file that cannot be read comes back empty, which isReady() later reports as missing media.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the sender of one connection has written so far.
struct LoopState
{
    TsLoop loop;
    QElapsedTimer since;
    qint64 sent = 0;
};

}  // namespace

DemoStreams::DemoStreams(const QString &mediaDir, QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    const QDir dir(mediaDir);
    m_clip = readFile(dir.filePath(QStringLiteral("live.ts")));
    const QString index = QString::fromUtf8(readFile(dir.filePath(QStringLiteral("hls/index.m3u8"))));
    // An #EXTINF line comes before the segment it describes, so its duration waits here for the
    // next line that is not a tag. "#EXTINF:4.000," yields 4.
    double pending = 0;
    for (const QString &raw : index.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("#EXTINF:"))) {
            pending = line.mid(8).section(u',', 0, 0).toDouble();
        } else if (!line.isEmpty() && !line.startsWith(u'#')) {
            m_segments.append({pending, readFile(dir.filePath(QStringLiteral("hls/") + line))});
            m_clipSeconds += pending;
            // The longest segment sets both the playlist's target duration and the pace at which
            // its window moves.
            m_segmentSeconds = std::max(m_segmentSeconds, pending);
        }
    }
}

void DemoStreams::writeHead(QTcpSocket *socket)
{
    // The body's length is unknown, so it is chunked: each later write must be a hex length, CRLF,
    // the data and CRLF.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nCache-Control: no-cache\r\n"
                  "Transfer-Encoding: chunked\r\n\r\n");
}

void DemoStreams::startStalling(QTcpSocket *socket, double seconds)
{
    writeHead(socket);
    TsLoop loop(m_clip, m_clipSeconds);
    // Bytes per second times seconds: a 10-second clip of 5,000,000 bytes stalled after 1 second
    // asks for 500,000, which TsLoop cuts to 2,659 whole packets.
    const QByteArray piece = loop.next(qsizetype(double(m_clip.size()) / std::max(m_clipSeconds, 1.0) * seconds));
    // One chunk and never the last one: the body stays open with nothing more in it.
    socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
}

void DemoStreams::startLoop(QTcpSocket *socket, bool headOnly)
{
    writeHead(socket);
    if (headOnly) {
        // The zero-length chunk ends the body at once.
        socket->write("0\r\n\r\n");
        return;
    }
    auto *timer = new QTimer(socket);  // goes with the connection
    // The lambda is copied into the timer's connection and also called directly, so the position
    // and byte count are shared between the copies.
    auto state = std::make_shared<LoopState>(LoopState{TsLoop(m_clip, m_clipSeconds), {}, 0});
    state->since.start();
    QPointer<QTcpSocket> guarded(socket);
    const auto send = [this, guarded, state] {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
            return;
        const double rate = double(m_clip.size()) / std::max(m_clipSeconds, 1.0);
        // The total that should have gone out by now: at 500,000 bytes a second, 2 seconds in, it
        // is 2,500,000. Counting from the start lets a late tick or a drained queue catch up.
        const double due = rate * (kHeadStartSeconds + double(state->since.elapsed()) / 1000.0);
        while (double(state->sent) < due && guarded->bytesToWrite() < kMaxQueuedBytes) {
            // The loop returns at least one packet, so a remainder below 188 bytes still ends the
            // while, slightly ahead of due.
            const QByteArray piece = state->loop.next(std::min(kPieceBytes, qsizetype(due - double(state->sent))));
            guarded->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            state->sent += piece.size();
        }
    };
    connect(timer, &QTimer::timeout, this, send);
    timer->start(kTickMs);
    send();
}

QByteArray DemoStreams::livePlaylist(const QString &prefix) const
{
    if (!isReady())
        return {};
    const auto count = qint64(m_segments.size());
    const qint64 now = qint64(double(m_clock.elapsed()) / 1000.0 / m_segmentSeconds);
    // With 4-second segments and 30 seconds elapsed, now is 7 and the window is 4 to 7. Early on
    // it is held at 0 to 3.
    const qint64 first = std::max<qint64>(0, now - kWindowSegments + 1);
    // The discontinuity sequence counts the tags that have left the window. With 5 segments, first
    // = 5 still lists the tag before segment 5 and gives 0; first = 6 gives 1.
    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:"
        + QByteArray::number(int(std::ceil(m_segmentSeconds))) + "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first)
        + "\n#EXT-X-DISCONTINUITY-SEQUENCE:" + QByteArray::number(first > 0 ? (first - 1) / count : 0) + '\n';
    for (qint64 sequence = first; sequence < first + kWindowSegments; ++sequence) {
        if (sequence > 0 && sequence % count == 0)
            out += "#EXT-X-DISCONTINUITY\n";
        out += "#EXTINF:" + QByteArray::number(m_segments[sequence % count].seconds, 'f', 3) + ",\n"
            + prefix.toUtf8() + QByteArray::number(sequence) + ".ts\n";
    }
    return out;
}

QByteArray DemoStreams::segment(qint64 sequence) const
{
    if (sequence < 0 || m_segments.isEmpty())
        return {};
    // A sequence that has already left the window is still answered, which helps a client that
    // fetches late.
    return m_segments[sequence % m_segments.size()].data;
}

}  // namespace velmora::demo
