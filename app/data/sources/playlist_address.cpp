#include "data/sources/playlist_address.h"

#include "platform/net/redact.h"

namespace velmora {

std::optional<QString> secretPlaylistAddress(const IptvProvider &source)
{
    if (source.kind != ProviderKind::m3u || !source.m3uUrl || playlistAddressMasked(source)
        || redact(*source.m3uUrl) == *source.m3uUrl)
        return std::nullopt;
    return source.m3uUrl;
}

bool playlistAddressMasked(const IptvProvider &source)
{
    return source.kind == ProviderKind::m3u && source.m3uUrl && hasMaskedCredentials(*source.m3uUrl);
}

bool completesPlaylistAddress(const QString &masked, const QString &whole)
{
    return !hasMaskedCredentials(whole) && redact(whole) == masked;
}

QString playlistAddressLostText()
{
    return QStringLiteral("This playlist's address lost its sign-in: enter it again");
}

}  // namespace velmora
