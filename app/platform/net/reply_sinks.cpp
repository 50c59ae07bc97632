/*
 * Moves a reply's body into a file or into memory while it arrives. The feed functions connect the
 * reply's signals to a sink's drain, which runs readPieces over what Qt holds and passes each
 * piece to the sink. The result is a Drained value; drainFailure turns it into an exception, which
 * goes to ReplyWatch::fail and ends the transfer. The lambdas share ownership of the sink, and the
 * watch is their context, so none runs once the watch is gone.
 */
#include "platform/net/reply_sinks.h"

#include "platform/net/body_limit.h"
#include "platform/net/reply_failures.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>

#include <algorithm>

namespace velmora {

void boundReadBuffer(QNetworkReply *reply)
{
    reply->setReadBufferSize(kReplyReadChunkBytes);
    // The reply is the context object, so the queued call is dropped if the reply is destroyed
    // first.
    QMetaObject::invokeMethod(reply, [reply] { reply->setReadBufferSize(kReplyReadChunkBytes); }, Qt::QueuedConnection);
}

namespace {

// Hands what the reply holds to take, a piece at a time; held counts what was taken before. A piece that
// would carry held past limit (0: none) is read but not handed over, so at most one piece more than the
// limit is ever in our hands.
template <typename Take>
Drained readPieces(QNetworkReply *reply, qint64 held, qint64 limit, Take &&take)
{
    // take may end the transfer (a progress callback that cancels), which closes the reply.
    while (reply->isOpen()) {
        // One byte more than the room left is asked for, so that an overrun shows: with limit 100
        // and held 40 up to 61 bytes are read, and 101 passes the limit. A body of exactly 100
        // ends in an empty read instead.
        const qint64 room = limit > 0 ? limit - held + 1 : kReplyReadChunkBytes;
        QByteArray piece = reply->read(std::clamp<qint64>(room, 1, kReplyReadChunkBytes));
        // Tested before the empty piece, because a read that fails to decompress can also return
        // nothing and would then pass for All.
        if (isDecompressionFailure(reply))
            return Drained::Undecodable;
        if (piece.isEmpty())
            return Drained::All;
        if (limit > 0 && held + piece.size() > limit)
            return Drained::TooLarge;
        held += piece.size();
        if (!take(std::move(piece)))
            return Drained::Refused;
    }
    // A reply closed by take counts as All: the reason for the abort is already with the watch,
    // and a second failure is not wanted.
    return Drained::All;
}

}  // namespace

void failOnDecompression(QNetworkReply *reply, ReplyWatch *watch)
{
    // Queued: Qt emits this from inside a read, where the reply must not be aborted.
    QObject::connect(reply, &QNetworkReply::errorOccurred, watch, [reply, watch] {
        // The signal comes for other errors too; those are left to the reply's normal end.
        if (isDecompressionFailure(reply))
            watch->fail(decompressionFailure(reply));
    }, Qt::QueuedConnection);
}

std::optional<HttpException> drainFailure(Drained drained, const QNetworkReply *reply, const QString &description,
                                          qint64 limit)
{
    switch (drained) {
    case Drained::All:
    case Drained::Refused:
        break;
    case Drained::TooLarge:
        return replyTooLarge(description, limit, statusOf(reply));
    case Drained::Undecodable:
        return decompressionFailure(reply);
    }
    return std::nullopt;
}

std::optional<HttpException> drainFailure(Drained drained, const QNetworkReply *reply, const QString &description,
                                          const FileSink *file)
{
    // Refused has to be handled here, since the overload with a plain limit treats it as no
    // failure.
    if (drained == Drained::Refused)
        return fileFailure(file->path, file->file.errorString());
    return drainFailure(drained, reply, description, file->limit);
}

bool FileSink::write(const QByteArray &data, const QNetworkReply *reply)
{
    if (data.isEmpty())
        return true;
    // A short write counts as a failure and leaves received unchanged, so received only counts
    // pieces written whole.
    if (file.write(data) != data.size())
        return false;
    received += data.size();
    if (progress) {
        // The total is unknown without Content-Length, and also for a compressed body, whose length counts
        // other bytes than those written.
        progress(received, announcedLength(reply).value_or(-1));
    }
    return true;
}

bool FileSink::open()
{
    // The result is not tested: if the directory is missing, the open below fails and sets the
    // error string.
    QDir().mkpath(QFileInfo(path).absolutePath());
    file.setFileName(path);
    opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return opened;
}

void FileSink::discard()
{
    // A file this sink never opened stays untouched. complete() leaves opened set, so a finished
    // download can still be discarded.
    if (opened) {
        file.close();
        QFile::remove(path);
        opened = false;
    }
}

Drained FileSink::drain(QNetworkReply *reply)
{
    // The file is opened by the first piece, so a refused reply does not truncate an existing file
    // at path.
    return readPieces(reply, received, limit, [this, reply](const QByteArray &piece) {
        return (opened || open()) && write(piece, reply);
    });
}

Drained FileSink::complete(QNetworkReply *reply)
{
    const Drained drained = drain(reply);
    if (drained != Drained::All)
        return drained;
    // An empty body has opened nothing yet, so the file is created here. The flush brings out
    // write errors, such as a full disk, while they can still be returned; close() returns
    // nothing.
    if ((!opened && !open()) || !file.flush())
        return Drained::Refused;
    file.close();
    return Drained::All;
}

Drained MemorySink::drain(QNetworkReply *reply)
{
    // The size of body is the only count of bytes taken, so clearing body also restarts the cap.
    return readPieces(reply, body.size(), limit, [this](const QByteArray &piece) {
        body += piece;
        return true;
    });
}

void feedFile(QNetworkReply *reply, ReplyWatch *watch, std::shared_ptr<FileSink> sink, StatusFilter accept,
              const QString &description)
{
    const auto tooLarge = [reply, watch, sink, description] {
        watch->fail(replyTooLarge(description, sink->limit, statusOf(reply)));
    };
    failOnDecompression(reply, watch);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, watch, [reply, sink, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && !sink->fits(length.toLongLong()))
            tooLarge();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, watch, [reply, watch, sink, description,
                                                           accept = std::move(accept)] {
        const int status = statusOf(reply);
        // Without a status the data cannot be judged yet; it stays in the reply for a later
        // signal.
        if (status == 0)
            return;
        if (!accept(status)) {
            const auto keep = [sink](const QByteArray &piece) {
                sink->refusedBody += piece;
                return true;
            };
            // A refused body that fits in a chunk stays in the sink. Only a longer one ends the
            // transfer here, with the part kept so far.
            if (readPieces(reply, sink->refusedBody.size(), kReplyReadChunkBytes, keep) == Drained::TooLarge)
                watch->fail(statusFailure(status, description, std::move(sink->refusedBody), headersOf(reply)));
            return;
        }
        if (std::optional<HttpException> failure = drainFailure(sink->drain(reply), reply, description, sink.get()))
            watch->fail(std::move(*failure));
    });
}

void feedMemory(QNetworkReply *reply, ReplyWatch *watch, std::shared_ptr<MemorySink> memory, bool isHead,
                const QString &description)
{
    const auto tooLarge = [reply, watch, memory, description] {
        watch->fail(replyTooLarge(description, memory->limit, statusOf(reply)));
    };
    failOnDecompression(reply, watch);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, watch, [reply, memory, tooLarge, isHead] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (isHead || !length.isValid())
            return;
        if (!memory->fits(length.toLongLong()))
            tooLarge();
        else
            memory->body.reserve(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, watch, [reply, watch, memory, description] {
        if (memory->watch)
            memory->watch(memory->body.size() + reply->bytesAvailable());
        if (std::optional<HttpException> failure = drainFailure(memory->drain(reply), reply, description, memory->limit))
            watch->fail(std::move(*failure));
    });
    // Body bytes of the redirecting reply must not precede the final one's or count towards its
    // cap.
    QObject::connect(reply, &QNetworkReply::redirected, watch, [memory] { memory->body.clear(); });
}

}  // namespace velmora
