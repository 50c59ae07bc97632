#include "data/live/playlist_check.h"

#include "data/live/m3u_parser.h"
#include "platform/net/http_client.h"

#include <chrono>
#include <memory>

namespace velmora {

using namespace std::chrono_literals;

QCoro::Task<bool> playlistHasEntries(QString url, CancelToken cancel)
{
    const HttpClient http(HttpOptions{.connectTimeout = 15s,
                                      .receiveTimeout = 60s,
                                      .maxBodyBytes = kPlaylistStartBytes,
                                      .deadline = kApiDeadline});
    auto scan = std::make_shared<M3uFirstEntry>();
    // The task is made before the await: g++ 12 destroys a lambda argument of an awaited call twice.
    QCoro::Task<HttpResponse> fetch =
        http.getStart(url, [scan](const QByteArray &start) { return scan->foundIn(start); },
                      {.cancel = std::move(cancel), .expectedDocument = QStringLiteral("playlist")});
    const HttpResponse reply = co_await std::move(fetch);
    // What was read, whole or cut where the first entry ended, read again as a whole.
    co_return M3uFirstEntry().foundIn(reply.body, true);
}

}  // namespace velmora
