#pragma once

// Where a reply's body goes as it arrives: into memory up to a cap, or into a file. Both read Qt's buffer
// empty on every readyRead, so with the reply's read buffer bounded (kReplyReadChunkBytes) a request
// holds at most its cap plus one chunk.

#include "platform/net/http_options.h"
#include "platform/net/reply_watch.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

class QNetworkReply;

namespace velmora {

// Where a download goes; opened when the first accepted data arrives.
struct FileSink
{
    QString path;
    DownloadProgress progress;
    QFile file;
    bool opened = false;
    qint64 received = 0;
    qint64 limit = 0;   // 0: none

    [[nodiscard]] bool fits(qint64 size) const { return limit <= 0 || size <= limit; }

    // Writes data and reports progress.
    [[nodiscard]] bool write(const QByteArray &data, const QNetworkReply *reply);
    [[nodiscard]] bool open();
    void discard();
    // The rest of the body after the last readyRead, then the file closed; false when it cannot be written.
    [[nodiscard]] bool complete(QNetworkReply *reply);
};

struct MemorySink
{
    qint64 limit = 0;   // 0: none
    QByteArray body;
    BufferWatch watch;

    [[nodiscard]] bool fits(qint64 size) const { return limit <= 0 || size <= limit; }
    // What came after the last readyRead, then the whole body.
    [[nodiscard]] QByteArray take(QNetworkReply *reply);
};

// Accepted data goes straight to the file; a refused reply's body stays in the reply for the exception.
// Past the sink's limit the transfer fails (TooLarge).
void feedFile(QNetworkReply *reply, ReplyWatch *watch, std::shared_ptr<FileSink> sink, StatusFilter accept,
              const QString &description);

// Reads into memory as data arrives and fails the reply (TooLarge) as soon as it passes the cap, or as soon
// as an announced length does. isHead: a HEAD reply states the length of a body it does not send.
void feedMemory(QNetworkReply *reply, ReplyWatch *watch, std::shared_ptr<MemorySink> memory, bool isHead,
                const QString &description);

}  // namespace velmora
