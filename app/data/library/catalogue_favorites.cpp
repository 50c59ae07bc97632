#include "data/library/catalogue_favorites.h"

#include "data/servers/emby_jellyfin_client.h"

namespace velmora::catalogue {

bool isFavorite(const FavoriteOverrides &overrides, const QString &id, bool serverFlag)
{
    const auto it = overrides.constFind(id);
    return it != overrides.cend() ? *it : serverFlag;
}

void FavoritesNotifier::publish(const QString &id, bool value)
{
    // A new copy each time, so watchers see a change.
    FavoriteOverrides next = state();
    next.insert(id, value);
    setState(std::move(next));
}

QCoro::Task<bool> FavoritesNotifier::toggle(bool current, QString id, QString nativeId, IptvProviderPtr provider)
{
    if (!provider || (provider->kind != ProviderKind::emby && provider->kind != ProviderKind::jellyfin))
        co_return false;
    auto self = keepAlive();
    publish(id, !current);
    const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(*provider);
    const bool stored = co_await client.setFavorite(nativeId, !current);
    if (!stored && mounted())
        publish(id, current);
    co_return stored;
}

const NotifierProvider<FavoritesNotifier> favoritesProvider({.name = "catalogue::favoritesProvider"});

}  // namespace velmora::catalogue

namespace velmora {
VELMORA_INSTANTIATE_ELEMENTS(VALUE, catalogue::FavoriteOverrides);
VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, catalogue::FavoritesNotifier);
}  // namespace velmora
