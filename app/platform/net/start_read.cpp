/*
 * Collects a reply's body in memory and aborts the transfer once the caller's test accepts the
 * start or the next piece would pass the limit.
 */
#include "platform/net/start_read.h"

#include "platform/net/reply_failures.h"

#include <QNetworkReply>

namespace velmora {

void feedStart(QNetworkReply *reply, ReplyWatch *watch, std::shared_ptr<StartSink> sink, StatusFilter accept)
{
    failOnDecompression(reply, watch);
    QObject::connect(reply, &QNetworkReply::readyRead, watch, [reply, watch, sink, accept = std::move(accept)] {
        // Data can still arrive before the queued abort runs; body must stay as it was judged.
        if (sink->stopped)
            return;
        if (sink->memory.watch)
            sink->memory.watch(sink->memory.body.size() + reply->bytesAvailable());
        const Drained drained = sink->memory.drain(reply);
        if (drained == Drained::Undecodable) {
            watch->fail(decompressionFailure(reply));
            return;
        }
        const int status = statusOf(reply);
        const bool judged = status != 0 && accept(status) && sink->enough && sink->enough(sink->memory.body);
        // TooLarge is an ordinary end here, not a failure.
        if (drained != Drained::TooLarge && !judged)
            return;
        sink->stopped = true;
        // Stopped without a reason, so abortReason() stays empty and sink->stopped marks the
        // deliberate end.
        watch->stop();
        // Queued: the reply must not finish inside its own readyRead.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
}

}  // namespace velmora
