/*
 * Asks a media server for an item's extras, or for the items it finds similar, and turns the
 * replies into records. Each provider runs a coroutine for its key: the source's kind picks the
 * client, the reply is awaited, and mapping functions make the records. The two similar-item
 * providers share one coroutine and differ only in the pair of readers they hand it. A key without
 * a provider, like an Xtream or M3U source, ends in an empty list, not in an error.
 */
#include "data/catalogue/item_extras.h"

#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/extras_mapping.h"
#include "data/catalogue/server_mapping.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/servers/plex_client.h"
#include "platform/state/instantiate.h"

namespace velmora {

namespace {

using extras_mapping::EmbyExtraKind;

// An item for which map returns nothing is left out; the others keep the server's order. What
// extras already holds stays, so two replies can be joined by two calls.
template <typename Item, typename Client, typename Map>
void appendMapped(QList<ExtraItem> &extras, const QList<Item> &items, const Client &client, Map map)
{
    for (const Item &item : items)
        if (std::optional<ExtraItem> extra = map(client, item))
            extras.append(std::move(*extra));
}

QCoro::Task<QList<ExtraItem>> extrasOf(Ref, ItemRefKey key)
{
    QList<ExtraItem> extras;
    if (!key.provider)
        co_return extras;
    switch (key.provider->kind) {
    case ProviderKind::emby:
    case ProviderKind::jellyfin: {
        const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(*key.provider);
        // The special features are asked for only once the trailers are there, which fixes the
        // order of the list. An exception from either request ends the coroutine, so trailers
        // already read are not given out alone.
        const QList<EmbyItem> trailers = co_await client.localTrailers(key.nativeId);
        appendMapped(extras, trailers, client, [](const EmbyJellyfinClient &c, const EmbyItem &item) {
            return extras_mapping::embyExtra(c, item, EmbyExtraKind::trailer);
        });
        const QList<EmbyItem> features = co_await client.specialFeatures(key.nativeId);
        appendMapped(extras, features, client, [](const EmbyJellyfinClient &c, const EmbyItem &item) {
            return extras_mapping::embyExtra(c, item, EmbyExtraKind::specialFeature);
        });
        break;
    }
    case ProviderKind::plex: {
        const PlexClient client = PlexClient::fromProvider(*key.provider);
        const QList<PlexItem> items = co_await client.extras(key.nativeId);
        appendMapped(extras, items, client, extras_mapping::plexExtra);
        break;
    }
    case ProviderKind::xtream:
    case ProviderKind::m3u:
        break;
    }
    co_return extras;
}

// The server's similar items as records of one kind, by that kind's mappings.
template <typename Record>
struct SimilarRecipe
{
    // Both take the reply by value, so that the body can be moved into them.
    QList<Record> (*embyRead)(const IptvProvider &, const EmbyJellyfinClient &, QByteArray);
    QList<Record> (*plexRead)(const IptvProvider &, const PlexClient &, QByteArray);
};

template <typename Record>
QCoro::Task<QList<Record>> similarOf(ItemRefKey key, SimilarRecipe<Record> recipe)
{
    QList<Record> records;
    if (!key.provider)
        co_return records;
    // Refers to what key holds; key is the coroutine's own copy, so the reference stays good after
    // each co_await.
    const IptvProvider &source = *key.provider;
    switch (source.kind) {
    case ProviderKind::emby:
    case ProviderKind::jellyfin: {
        const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(source);
        QByteArray body = co_await client.similarReply(key.nativeId);
        records = recipe.embyRead(source, client, std::move(body));
        break;
    }
    case ProviderKind::plex: {
        const PlexClient client = PlexClient::fromProvider(source);
        QByteArray body = co_await client.similarReply(key.nativeId);
        records = recipe.plexRead(source, client, std::move(body));
        break;
    }
    case ProviderKind::xtream:
    case ProviderKind::m3u:
        break;
    }
    co_return records;
}

}  // namespace

const FutureProviderFamily<ItemRefKey, QList<ExtraItem>> extrasProvider(extrasOf,
                                                                        {.autoDispose = true, .name = "extrasProvider"});

const FutureProviderFamily<ItemRefKey, QList<VodItem>> similarMoviesProvider(
    [](Ref, ItemRefKey key) -> QCoro::Task<QList<VodItem>> {
        // The lambda captures nothing, so the coroutine needs no closure object that might be gone
        // when it resumes.
        co_return co_await similarOf<VodItem>(std::move(key), {server_mapping::embyFilmsOf, server_mapping::plexFilmsOf});
    },
    {.autoDispose = true, .name = "similarMoviesProvider"});

const FutureProviderFamily<ItemRefKey, QList<SeriesItem>> similarSeriesProvider(
    [](Ref, ItemRefKey key) -> QCoro::Task<QList<SeriesItem>> {
        co_return co_await similarOf<SeriesItem>(std::move(key),
                                                 {server_mapping::embySeriesOf, server_mapping::plexSeriesOf});
    },
    {.autoDispose = true, .name = "similarSeriesProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<ExtraItem>);

}  // namespace velmora
