#include "data/live/channel_loader.h"

#include "data/entry_limit.h"
#include "data/live/live_lists_background.h"
#include "data/live/xtream_api.h"
#include "data/sources/playlist_address.h"
#include "platform/errors.h"
#include "platform/net/body_limit.h"
#include "platform/net/http_client.h"
#include "platform/state/instantiate.h"

#include <chrono>

namespace velmora {

using namespace std::chrono_literals;

namespace {

constexpr qint64 kMaxPlaylistBytes = 300'000'000;

QCoro::Task<LineUp> loadXtream(IptvProviderPtr source)
{
    const XtreamApi api(XtreamCredentials::forSource(*source));
    xtream::CategoryNames names = co_await api.liveCategoryNames();
    co_return co_await api.liveChannels(source->id, std::move(names));
}

QCoro::Task<LineUp> loadM3u(IptvProviderPtr source)
{
    if (!source->m3uUrl || source->m3uUrl->isEmpty())
        throw ProgrammingError(QStringLiteral("The M3U source \"%1\" has no playlist URL").arg(source->name));
    // A masked address would only be refused by the provider, in words of its own.
    if (playlistAddressMasked(*source))
        throw ProgrammingError(playlistAddressLostText());
    // A big provider's panel may build the playlist before it sends a byte: the receive time-out bounds that
    // wait, the client's idle time-out a stall once the reply flows, and the cap stops a live stream's address
    // typed where the playlist's belongs.
    const HttpClient http(HttpOptions{
        .connectTimeout = 15s, .receiveTimeout = 120s, .maxBodyBytes = kMaxPlaylistBytes, .deadline = kListDeadline});
    HttpResponse reply;
    try {
        // A named value: GCC 12 destroys an aggregate temporary inside a co_await expression twice.
        RequestOptions request{.expectedDocument = QStringLiteral("playlist")};
        reply = co_await http.get(*source->m3uUrl, std::move(request));
    } catch (const HttpException &e) {
        if (e.failure() != HttpFailure::TooLarge)
            throw;
        throw HttpException(HttpFailure::TooLarge,
                            QStringLiteral("The reply from %1 is larger than %2; is this a playlist address?")
                                .arg(*source->m3uUrl, describeSize(kMaxPlaylistBytes)),
                            e.status());
    }
    co_return co_await playlistChannelsInBackground(std::move(reply.body), source->id);
}

}  // namespace

QCoro::Task<LineUp> loadChannels(IptvProviderPtr source)
{
    if (!source)
        throw ProgrammingError(QStringLiteral("No source to load channels for"));
    try {
        switch (source->kind) {
        case ProviderKind::xtream:
            co_return co_await loadXtream(source);
        case ProviderKind::m3u:
            co_return co_await loadM3u(source);
        default:
            co_return LineUp();
        }
    } catch (const TooManyEntries &e) {
        throw e.naming(QStringLiteral("The line-up of \"%1\"").arg(source->name));
    }
}

const FutureProviderFamily<IptvProviderPtr, LineUp> channelsProvider(
    [](Ref, IptvProviderPtr source) { return loadChannels(std::move(source)); },
    {.name = "channelsProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, LineUp);

}  // namespace velmora
