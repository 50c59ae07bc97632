#include "data/live/channel_loader.h"

#include "data/live/m3u_channels.h"
#include "data/live/m3u_parser.h"
#include "data/live/xtream_api.h"
#include "platform/errors.h"
#include "platform/net/http_client.h"

#include <chrono>

namespace velmora {

using namespace std::chrono_literals;

namespace {

QCoro::Task<QList<Channel>> loadXtream(IptvProviderPtr source)
{
    const XtreamApi api(XtreamCredentials::forSource(*source));
    xtream::CategoryNames names = co_await api.liveCategoryNames();
    co_return co_await api.liveChannels(source->id, std::move(names));
}

QCoro::Task<QList<Channel>> loadM3u(IptvProviderPtr source)
{
    if (!source->m3uUrl || source->m3uUrl->isEmpty())
        throw ProgrammingError(QStringLiteral("The M3U source \"%1\" has no playlist URL").arg(source->name));
    // Playlists of big providers take a while to arrive; the receive time-out only bounds a stall.
    const HttpClient http(HttpOptions{.connectTimeout = 15s, .receiveTimeout = 120s});
    const HttpResponse reply = co_await http.get(*source->m3uUrl);
    co_return channelsFromPlaylist(M3uParser::parse(QByteArrayView(reply.body)), source->id);
}

}  // namespace

QCoro::Task<QList<Channel>> loadChannels(IptvProviderPtr source)
{
    if (!source)
        throw ProgrammingError(QStringLiteral("No source to load channels for"));
    switch (source->kind) {
    case ProviderKind::xtream:
        co_return co_await loadXtream(source);
    case ProviderKind::m3u:
        co_return co_await loadM3u(source);
    default:
        co_return QList<Channel>{};
    }
}

const FutureProviderFamily<IptvProviderPtr, QList<Channel>> channelsProvider(
    [](Ref, IptvProviderPtr source) -> QCoro::Task<QList<Channel>> { co_return co_await loadChannels(source); },
    {.name = "channelsProvider"});

}  // namespace velmora
