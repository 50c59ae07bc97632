#pragma once

#include <QString>

#include <optional>

namespace velmora {

// Stored by name in the provider list: never store the number, never rename a value.
enum class ProviderKind { xtream, m3u, emby, jellyfin, plex };

[[nodiscard]] QString providerKindName(ProviderKind kind);
[[nodiscard]] std::optional<ProviderKind> providerKindFromName(const QString &name);

}  // namespace velmora
