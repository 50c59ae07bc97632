/*
 * Gathers the media servers' collections into one sorted list, and the films of one collection on
 * request. Both loaders first wait for the source list, then branch on the source's kind; Xtream
 * and M3U contribute nothing. Listing lets exceptions through to the provider, while reading films
 * turns a failure into a shorter or empty list. Films pass through collectionFilms, which ties a
 * client's paged replies to the matching page reader. Every result is paired with its source.
 */
#include "data/catalogue/collections_provider.h"

#include "data/catalogue/extras_mapping.h"
#include "data/catalogue/page_reading.h"
#include "data/catalogue/server_records.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/servers/plex_client.h"
#include "data/sources/providers_notifier.h"
#include "platform/errors.h"
#include "platform/json_values.h"
#include "platform/state/instantiate.h"

#include <algorithm>

namespace velmora {

namespace {

// The source is taken by value: a coroutine's frame keeps its own copy, while a reference could
// dangle once the coroutine is suspended. An item that maps to no collection is left out, and the
// others keep the server's order.
QCoro::Task<QList<CollectionItem>> embyCollections(IptvProviderPtr source)
{
    const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(*source);
    const QList<EmbyItem> items = co_await client.collections();
    QList<CollectionItem> collections;
    for (const EmbyItem &item : items)
        if (std::optional<CollectionItem> collection = extras_mapping::embyCollection(client, item))
            collections.append(std::move(*collection));
    co_return collections;
}

// Every section's collections, whatever the section holds; a failing section list fails the caller.
QCoro::Task<QList<CollectionItem>> plexCollections(IptvProviderPtr source)
{
    const PlexClient client = PlexClient::fromProvider(*source);
    const QList<PlexItem> sections = co_await client.sections();
    QList<CollectionItem> collections;
    for (const PlexItem &section : sections) {
        const QString key = jsonValueAsText(section.value(QLatin1String("key")));
        // The key names the section in the request below, so a section without one cannot be asked
        // and is passed over; the remaining sections are still read.
        if (key.isEmpty())
            continue;
        const QList<PlexItem> items = co_await client.collections(key);
        for (const PlexItem &item : items)
            if (std::optional<CollectionItem> collection = extras_mapping::plexCollection(client, item))
                collections.append(std::move(*collection));
    }
    co_return collections;
}

QCoro::Task<QList<CollectionItem>> collectionsOf(IptvProviderPtr source)
{
    switch (source->kind) {
    case ProviderKind::emby:
    case ProviderKind::jellyfin:
        co_return co_await embyCollections(source);
    case ProviderKind::plex:
        co_return co_await plexCollections(source);
    case ProviderKind::xtream:
    case ProviderKind::m3u:
        break;
    }
    // An empty list, not a failure, so that an Xtream or M3U source in the middle of the list does
    // not end the loop in allCollections.
    co_return QList<CollectionItem>{};
}

QCoro::Task<QList<CollectionEntry>> allCollections(Ref ref)
{
    const SourceList sources = co_await ref.watchAsync(providersProvider);
    QList<CollectionEntry> entries;
    for (const IptvProviderPtr &source : sources) {
        const QList<CollectionItem> collections = co_await collectionsOf(source);
        for (const CollectionItem &collection : collections)
            entries.append({collection, source});
    }
    // Stable, so equal names keep the order they were gathered in: with "Classics" on the first
    // and the third source, the first source's entry stays ahead.
    std::stable_sort(entries.begin(), entries.end(), [](const CollectionEntry &a, const CollectionEntry &b) {
        return QString::compare(a.item.name, b.item.name, Qt::CaseSensitive) < 0;
    });
    co_return entries;
}

// A collection's films, page after page, as the client sends them and readPage reads them. A first page that
// fails gives none, a later one ends the list with what came.
template <typename Client, typename Context>
QCoro::Task<QList<VodItem>> collectionFilms(Client client, Context context, QString collectionId, const char *job,
                                            paging::ListPage<VodItem> (*readPage)(QByteArray, const Context &))
{
    const QString what = QStringLiteral("the films of collection %1").arg(collectionId);
    // A lambda coroutine reads its captures from the closure, not from its own frame, so the
    // closure must outlive each task it returns. It holds copies, and is moved into readPages
    // instead of being passed by reference.
    auto fetch = [client, context, collectionId, what, job,
                  readPage](qsizetype start) -> QCoro::Task<paging::ListPage<VodItem>> {
        QByteArray body = co_await client.collectionItemsReply(collectionId, start);
        // The reader has its own copies of the context and the function pointer, so it refers to
        // nothing in this coroutine's frame while the page is parsed.
        const auto read = [context, readPage](QByteArray text) { return readPage(std::move(text), context); };
        co_return co_await readPageOnWorker(std::move(body), read, job, what);
    };
    try {
        // Awaited inside the try, as a task's exception surfaces at co_await; handing the task on
        // unawaited would bypass the handlers. Both handlers fall through to the empty list, and
        // any other exception type passes to the caller.
        QCoro::Task<QList<VodItem>> reading = paging::readPages(paging::PagedList<VodItem>(what), std::move(fetch),
                                                                paging::OnPageFailure::keepWhatCame);
        co_return co_await std::move(reading);
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    co_return QList<VodItem>{};
}

QCoro::Task<QList<VodItem>> embyCollectionFilms(IptvProviderPtr source, QString collectionId)
{
    const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(*source);
    // Context is deduced both from this argument and from the page reader's signature, so the two
    // must agree on the type; pairing this context with the Plex reader would not compile.
    server_records::EmbyListContext context{source->id, client.imageUrls()};
    co_return co_await collectionFilms(client, std::move(context), std::move(collectionId), "emby collection",
                                       &server_records::embyFilmsPage);
}

QCoro::Task<QList<VodItem>> plexCollectionFilms(IptvProviderPtr source, QString collectionKey)
{
    const PlexClient client = PlexClient::fromProvider(*source);
    server_records::PlexListContext context{source->id, client.imageUrls()};
    co_return co_await collectionFilms(client, std::move(context), std::move(collectionKey), "plex collection",
                                       &server_records::plexFilmsPage);
}

QCoro::Task<QList<MovieEntry>> collectionItems(Ref ref, CollectionItemsKey key)
{
    const SourceList sources = co_await ref.watchAsync(providersProvider);
    const auto found = std::find_if(sources.begin(), sources.end(),
                                    [&](const IptvProviderPtr &source) { return source->id == key.providerId; });
    if (found == sources.end())
        throw Exception(QStringLiteral("Provider not found"));
    const IptvProviderPtr source = *found;
    // Stays empty for an Xtream or M3U source, so such a key gives an empty list, whereas an
    // unknown providerId throws above.
    QList<VodItem> members;
    switch (source->kind) {
    case ProviderKind::emby:
    case ProviderKind::jellyfin:
        members = co_await embyCollectionFilms(source, key.nativeId);
        break;
    case ProviderKind::plex:
        members = co_await plexCollectionFilms(source, key.nativeId);
        break;
    case ProviderKind::xtream:
    case ProviderKind::m3u:
        break;
    }
    QList<MovieEntry> films;
    films.reserve(members.size());
    for (VodItem &film : members)
        films.append({std::move(film), source});
    co_return films;
}

}  // namespace

const FutureProvider<QList<CollectionEntry>> allCollectionsProvider(allCollections, {.name = "allCollectionsProvider"});

// The key needs both ids: providerId selects the source, and nativeId means something only to that
// server.
const FutureProviderFamily<CollectionItemsKey, QList<MovieEntry>> collectionItemsProvider(
    collectionItems, {.name = "collectionItemsProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<CollectionEntry>);

}  // namespace velmora
