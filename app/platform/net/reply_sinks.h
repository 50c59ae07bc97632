#pragma once

// Where a reply's body goes as it arrives: into memory up to a cap, or into a file. Both read the reply in
// pieces of at most kReplyReadChunkBytes and test the cap before keeping each one, so with Qt's own read
// buffer bounded to a chunk as well (boundReadBuffer) a request holds at most its cap plus one chunk, even
// for a compressed body whose size Qt only learns as it is read.

#include "platform/net/http_exception.h"
#include "platform/net/http_options.h"
#include "platform/net/reply_watch.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

class QNetworkReply;

namespace velmora {

// Limits Qt's buffer of unread reply data to one chunk. Qt hands the limit to its HTTP thread only once
// the request has started there, and a request with a body (even an empty one) starts from the event
// loop after sendCustomRequest returns: a limit set before that is lost and the thread then reads as fast
// as the server sends. So the limit is set at once and again after that start.
void boundReadBuffer(QNetworkReply *reply);

// How reading what a reply holds ended.
enum class Drained {
    All,          // everything held was taken
    TooLarge,     // the next piece would have passed the limit; it was not taken
    Undecodable,  // Qt could not decompress the body
    Refused,      // the sink could not take a piece
};

// Where a download goes; opened when the first accepted data arrives.
struct FileSink
{
    QString path;
    DownloadProgress progress;
    QFile file;
    bool opened = false;
    qint64 received = 0;
    qint64 limit = 0;   // 0: none
    QByteArray refusedBody;   // a refused reply's body, for its failure; at most a chunk is kept

    [[nodiscard]] bool fits(qint64 size) const { return limit <= 0 || size <= limit; }

    // Writes data and reports progress.
    [[nodiscard]] bool write(const QByteArray &data, const QNetworkReply *reply);
    [[nodiscard]] bool open();
    void discard();
    // Writes what the reply holds; Refused when the file cannot be opened or written.
    [[nodiscard]] Drained drain(QNetworkReply *reply);
    // The rest of the body after the last readyRead, then the file closed (also created when empty).
    [[nodiscard]] Drained complete(QNetworkReply *reply);
};

struct MemorySink
{
    qint64 limit = 0;   // 0: none
    QByteArray body;
    BufferWatch watch;

    [[nodiscard]] bool fits(qint64 size) const { return limit <= 0 || size <= limit; }
    // Moves what the reply holds into body; body never passes the limit.
    [[nodiscard]] Drained drain(QNetworkReply *reply);
};

// The failure a read that stopped short stands for, if any: past limit, undecompressable, or (for a file)
// unwritable.
[[nodiscard]] std::optional<HttpException> drainFailure(Drained drained, const QNetworkReply *reply,
                                                        const QString &description, qint64 limit);
[[nodiscard]] std::optional<HttpException> drainFailure(Drained drained, const QNetworkReply *reply,
                                                        const QString &description, const FileSink *file);

// Qt 6.4 reports a body that fails to decompress while it is read (its guard against decompression bombs
// among them) without ever finishing the reply, which would then wait for a time-out and be tried again:
// this fails the transfer at once.
void failOnDecompression(QNetworkReply *reply, ReplyWatch *watch);

// Accepted data goes straight to the file; a refused reply's body is kept for the exception up to a chunk,
// and the transfer fails with the status as soon as it is longer (Qt would otherwise wait for it to be
// read). Past the sink's limit the transfer fails (TooLarge).
void feedFile(QNetworkReply *reply, ReplyWatch *watch, std::shared_ptr<FileSink> sink, StatusFilter accept,
              const QString &description);

// Reads into memory as data arrives and fails the reply (TooLarge) as soon as it passes the cap, or as soon
// as an announced length does. isHead: a HEAD reply states the length of a body it does not send.
void feedMemory(QNetworkReply *reply, ReplyWatch *watch, std::shared_ptr<MemorySink> memory, bool isHead,
                const QString &description);

}  // namespace velmora
