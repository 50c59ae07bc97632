/*
 * Turns a film or episode record into something playable. vodUrl and episodeUrl share one switch
 * over the source's kind and differ only in the Xtream call they hand to it; episodeChannel takes
 * its address from episodeUrl. Nothing is kept between calls: the credentials or the client are
 * built anew from the provider.
 */
#include "data/catalogue/catalogue_urls.h"

#include "data/live/xtream_credentials.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/servers/plex_client.h"

namespace velmora {

namespace {

// The Xtream case is a callable because it needs the record's numeric id, which a film and an
// episode hold in different fields, while the server clients take nativeId. Credentials are made
// in that case alone, so no other kind has to have them.
template <typename Xtream>
QString urlByKind(const IptvProvider &provider, const QString &nativeId, const QString &ext, Xtream &&xtream)
{
    switch (provider.kind) {
    case ProviderKind::xtream:
        return xtream(XtreamCredentials::forSource(provider));
    case ProviderKind::emby:
    case ProviderKind::jellyfin:
        return EmbyJellyfinClient::fromProvider(provider).streamUrl(nativeId, ext);
    case ProviderKind::plex:
        return PlexClient::fromProvider(provider).hlsUrl(nativeId);
    case ProviderKind::m3u:
        break;
    }
    return {};
}

}  // namespace

QString vodUrl(const IptvProvider &provider, const VodItem &item)
{
    return urlByKind(provider, item.nativeId, item.ext, [&](const XtreamCredentials &account) {
        return account.vodStreamUrl(item.streamId, item.ext);
    });
}

QString episodeUrl(const IptvProvider &provider, const Episode &episode)
{
    return urlByKind(provider, episode.nativeId, episode.ext, [&](const XtreamCredentials &account) {
        return account.seriesStreamUrl(episode.id, episode.ext);
    });
}

Channel episodeChannel(const IptvProvider &provider, const SeriesItem &series, const Episode &episode)
{
    Channel channel;
    channel.id = catalogue_ids::episode(provider.id, episode.nativeId);
    channel.providerId = provider.id;
    // Concatenated, not arg()-ed: a title may hold "%1".
    channel.name = series.title + QStringLiteral(" \u00b7 S") + QString::number(episode.season) + u'E'
        + QString::number(episode.number) + QStringLiteral(" \u00b7 ") + episode.title;
    channel.url = episodeUrl(provider, episode);
    channel.logo = series.poster;
    channel.seriesKey = series.id;
    return channel;
}

}  // namespace velmora
