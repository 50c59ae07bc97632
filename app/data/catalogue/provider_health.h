#pragma once

// Whether a media-server source's film list loads, and how many films it holds; follows the catalogue's
// film list and asks nothing of its own.

#include "data/sources/iptv_provider.h"
#include "platform/state/state.h"

#include <QString>

#include <optional>

namespace velmora {

enum class HealthState { unknown, ok, error };

struct ProviderHealth
{
    HealthState state = HealthState::unknown;
    std::optional<QString> message;  // with error
    std::optional<qint64> count;     // with ok

    friend bool operator==(const ProviderHealth &, const ProviderHealth &) = default;
};

inline const ProviderHealth kUnknownHealth{};

// Xtream and M3U sources are always unknown.
extern const ProviderFamily<IptvProviderPtr, ProviderHealth> providerHealthProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, ProviderHealth);

}  // namespace velmora
