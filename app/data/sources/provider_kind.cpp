#include "data/sources/provider_kind.h"

#include <array>
#include <utility>

namespace velmora {

namespace {

constexpr std::array<std::pair<ProviderKind, const char *>, 5> kNames{{
    {ProviderKind::xtream, "xtream"},
    {ProviderKind::m3u, "m3u"},
    {ProviderKind::emby, "emby"},
    {ProviderKind::jellyfin, "jellyfin"},
    {ProviderKind::plex, "plex"},
}};

}  // namespace

QString providerKindName(ProviderKind kind)
{
    for (const auto &[value, name] : kNames) {
        if (value == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<ProviderKind> providerKindFromName(const QString &name)
{
    for (const auto &[value, text] : kNames) {
        if (name == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

}  // namespace velmora
