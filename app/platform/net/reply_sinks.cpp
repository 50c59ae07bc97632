#include "platform/net/reply_sinks.h"

#include "platform/net/body_limit.h"
#include "platform/net/reply_failures.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>

namespace velmora {

bool FileSink::write(const QByteArray &data, const QNetworkReply *reply)
{
    if (data.isEmpty())
        return true;
    if (file.write(data) != data.size())
        return false;
    received += data.size();
    if (progress) {
        // The total is unknown without Content-Length, and also for a compressed body, whose length counts
        // other bytes than those written.
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const bool known = length.isValid() && (encoding.isEmpty() || encoding == "identity");
        progress(received, known ? length.toLongLong() : -1);
    }
    return true;
}

bool FileSink::open()
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    file.setFileName(path);
    opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return opened;
}

void FileSink::discard()
{
    if (opened) {
        file.close();
        QFile::remove(path);
        opened = false;
    }
}

bool FileSink::complete(QNetworkReply *reply)
{
    if (!fits(received + reply->bytesAvailable()))
        return false;
    if (!opened && !open())
        return false;
    if (!write(reply->readAll(), reply) || !file.flush())
        return false;
    file.close();
    return true;
}

QByteArray MemorySink::take(QNetworkReply *reply)
{
    body += reply->readAll();
    return std::move(body);
}

void feedFile(QNetworkReply *reply, ReplyWatch *watch, std::shared_ptr<FileSink> sink, StatusFilter accept,
              const QString &description)
{
    const auto tooLarge = [reply, watch, sink, description] {
        watch->fail(replyTooLarge(description, sink->limit, statusOf(reply)));
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, watch, [reply, sink, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && !sink->fits(length.toLongLong()))
            tooLarge();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, watch, [reply, watch, sink, tooLarge, accept = std::move(accept)] {
        const int status = statusOf(reply);
        if (status == 0 || !accept(status))
            return;
        if (!sink->fits(sink->received + reply->bytesAvailable())) {
            tooLarge();
            return;
        }
        if ((!sink->opened && !sink->open()) || !sink->write(reply->readAll(), reply))
            watch->fail(fileFailure(sink->path, sink->file.errorString()));
    });
}

void feedMemory(QNetworkReply *reply, ReplyWatch *watch, std::shared_ptr<MemorySink> memory, bool isHead,
                const QString &description)
{
    const auto tooLarge = [reply, watch, memory, description] {
        watch->fail(replyTooLarge(description, memory->limit, statusOf(reply)));
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, watch, [reply, memory, tooLarge, isHead] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (isHead || !length.isValid())
            return;
        if (!memory->fits(length.toLongLong()))
            tooLarge();
        else
            memory->body.reserve(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, watch, [reply, memory, tooLarge] {
        const qint64 held = memory->body.size() + reply->bytesAvailable();
        if (memory->watch)
            memory->watch(held);
        if (!memory->fits(held)) {
            tooLarge();
            return;
        }
        memory->body += reply->readAll();
    });
    QObject::connect(reply, &QNetworkReply::redirected, watch, [memory] { memory->body.clear(); });
}

}  // namespace velmora
