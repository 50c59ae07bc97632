/*
 * Derives a source's health from the state of its film list, which it watches, so the health is
 * worked out again when that list changes. A list still loading counts as unknown.
 */
#include "data/catalogue/provider_health.h"

#include "data/catalogue/catalogue_loader.h"
#include "platform/state/instantiate.h"

namespace velmora {

const ProviderFamily<IptvProviderPtr, ProviderHealth> providerHealthProvider(
    [](Ref ref, const IptvProviderPtr &source) -> ProviderHealth {
        // Decided before the watch, so a null source or one of another kind does not start a film
        // list loading.
        if (!source
            || (source->kind != ProviderKind::emby && source->kind != ProviderKind::jellyfin
                && source->kind != ProviderKind::plex))
            return kUnknownHealth;
        return ref.watch(vodItemsProvider(source))
            .when([](const QList<VodItem> &films) { return ProviderHealth{HealthState::ok, {}, films.size()}; },
                  [] { return kUnknownHealth; },
                  [](const QString &message) { return ProviderHealth{HealthState::error, message, {}}; });
    },
    {.name = "providerHealthProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, ProviderHealth);

}  // namespace velmora
