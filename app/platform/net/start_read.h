#pragma once

// Reading only the start of a reply: enough of a playlist or list to tell what it is, never the whole of
// it. The transfer stops, and its connection closes, as soon as the start says enough or fills its cap.

#include "platform/net/http_options.h"
#include "platform/net/reply_sinks.h"
#include "platform/net/reply_watch.h"

#include <QByteArray>

#include <functional>
#include <memory>

class QNetworkReply;

namespace velmora {

// Told the body read so far each time more of it arrives; true once that start is enough.
using StartRead = std::function<bool(const QByteArray &start)>;

struct StartSink
{
    MemorySink memory;   // its limit is the most read
    StartRead enough;
    bool stopped = false;  // the transfer was stopped with memory.body read
};

// Reads into memory as data arrives. The start of a reply of an accepted status is judged by enough; any
// reply stops once it holds the sink's limit.
void feedStart(QNetworkReply *reply, ReplyWatch *watch, std::shared_ptr<StartSink> sink, StatusFilter accept);

}  // namespace velmora
