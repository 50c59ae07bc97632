#include "data/downloads/download_source.h"

#include "data/servers/plex_client.h"
#include "data/sources/iptv_provider.h"

namespace velmora {

namespace {

// The source and the server's own id of a film or episode id ("<source>:vod:<id>", "<source>:episode:<id>").
std::optional<std::pair<QString, QString>> sourceAndNativeId(const QString &itemId)
{
    for (const QLatin1String kind : {QLatin1String(":vod:"), QLatin1String(":episode:")}) {
        const qsizetype at = itemId.indexOf(kind);
        if (at > 0)
            return std::pair{itemId.left(at), itemId.mid(at + kind.size())};
    }
    return std::nullopt;
}

}  // namespace

QCoro::Task<QString> downloadSourceUrl(SourceList sources, QString itemId, QString streamUrl)
{
    const auto ids = sourceAndNativeId(itemId);
    if (!ids)
        co_return streamUrl;
    for (const IptvProviderPtr &source : sources) {
        if (source && source->id == ids->first && source->kind == ProviderKind::plex)
            co_return co_await PlexClient::fromProvider(*source).partFileUrl(ids->second);
    }
    co_return streamUrl;
}

}  // namespace velmora
