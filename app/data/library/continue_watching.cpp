#include "data/library/continue_watching.h"

#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/server_mapping.h"
#include "data/library/continue_rows.h"
#include "data/library/episode_lookup.h"
#include "data/library/hidden_continue_notifier.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/sources/providers_notifier.h"

namespace velmora {

namespace {

// A failure inside one guard ends that guard's work only; a superseded build still ends.
void swallowUnlessStale(const Ref &ref)
{
    if (!ref.mounted())
        throw;
}

QCoro::Task<> addServerRows(IptvProviderPtr source, ContinueItems &rows)
{
    if (source->kind == ProviderKind::plex) {
        const PlexClient client = PlexClient::fromProvider(*source);
        const QByteArray body = co_await client.onDeckReply();
        const std::optional<QList<PlexItem>> items = plex::containerItems(body, QStringLiteral("Metadata"));
        if (!items)
            throw ProgrammingError(QStringLiteral("The Plex server's reply has no MediaContainer"));
        const FilmsByNativeId films = filmsByNativeId(server_mapping::plexFilmsOf(*source, client, body));
        for (const PlexItem &item : *items) {
            if (std::optional<ContinueItem> row = plexOnDeckRow(source, client, item, films))
                rows.append(std::move(*row));
        }
        co_return;
    }
    const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(*source);
    const QByteArray body = co_await client.resumeItemsReply();
    const std::optional<QList<EmbyItem>> items = emby::itemsOf(body);
    if (!items)
        throw ProgrammingError(QStringLiteral("The server's reply has no Items list"));
    const FilmsByNativeId films = filmsByNativeId(server_mapping::embyFilmsOf(*source, client, body));
    for (const EmbyItem &item : *items) {
        if (std::optional<ContinueItem> row = embyResumeRow(source, client, item, films))
            rows.append(std::move(*row));
    }
}

QCoro::Task<ContinueItems> serverRows(Ref ref, SourceList sources)
{
    ContinueItems rows;
    for (const IptvProviderPtr &source : sources) {
        if (!source || !isLibrarySource(*source))
            continue;
        try {
            co_await addServerRows(source, rows);
        } catch (...) {
            swallowUnlessStale(ref);
        }
    }
    co_return rows;
}

IptvProviderPtr sourceWithId(const SourceList &sources, const QString &id)
{
    for (const IptvProviderPtr &source : sources) {
        if (source && source->id == id)
            return source;
    }
    return nullptr;
}

QCoro::Task<ContinueItems> localEpisodeRows(Ref ref, SourceList sources, QList<SeriesCandidate> picks)
{
    ContinueItems rows;
    for (const SeriesCandidate &pick : picks) {
        try {
            const IptvProviderPtr source = sourceWithId(sources, pick.entry.provider->id);
            const std::optional<QString> target = episodeNativeIdOf(pick.candidate.itemId);
            if (!source || !target)
                continue;
            // Named: GCC 12 mis-builds braced temporaries inside a co_await.
            const SeriesDetailKey key{source, pick.entry.item};
            const SeriesDetail detail = co_await ref.watchAsync(seriesDetailProvider(key));
            if (const std::optional<Episode> episode = findEpisode(detail, *target))
                rows.append(localEpisodeRow(source, pick.entry.item, *episode, pick.candidate.position));
        } catch (...) {
            swallowUnlessStale(ref);
        }
    }
    co_return rows;
}

QCoro::Task<ContinueItems> localRows(Ref ref, SourceList sources, ContinueItems fromServers)
{
    const PlaybackPositions positions = co_await ref.watchAsync(playbackProvider);
    if (positions.isEmpty())
        co_return ContinueItems{};
    const MovieEntries films = co_await ref.watchAsync(allMoviesProvider);
    const LibraryIndex filmIndex = co_await ref.watchAsync(allMoviesIndexProvider);
    const SeriesEntries series = co_await ref.watchAsync(allSeriesProvider);
    const LibraryIndex seriesIndex = co_await ref.watchAsync(allSeriesIndexProvider);
    QSet<QString> listedFilms;
    QSet<QString> listedSeries;
    for (const ContinueItem &row : fromServers) {
        if (row.movie)
            listedFilms.insert(row.movie->id);
        if (row.kind == ContinueKind::episode && row.series)
            listedSeries.insert(row.series->id);
    }
    const QList<ResumeCandidate> candidates = resumeCandidates(positions);
    ContinueItems rows = localFilmRows(candidates, films, filmIndex, listedFilms);
    rows += co_await localEpisodeRows(ref, sources, seriesCandidates(candidates, series, seriesIndex, listedSeries));
    co_return rows;
}

QCoro::Task<ContinueItems> buildContinueWatching(Ref ref)
{
    const SourceList sources = co_await ref.watchAsync(providersProvider);
    ContinueItems rows = co_await serverRows(ref, sources);
    try {
        rows += co_await localRows(ref, sources, rows);
    } catch (...) {
        // Unreadable positions or libraries leave the server rows only.
        swallowUnlessStale(ref);
    }
    sortByLastPlayed(rows);
    const QStringList hidden = co_await ref.watchAsync(hiddenContinueProvider);
    co_return withoutHidden(rows, hidden);
}

}  // namespace

const FutureProvider<ContinueItems> continueWatchingProvider(
    [](Ref ref) { return buildContinueWatching(std::move(ref)); }, {.name = "continueWatchingProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ContinueItems);

}  // namespace velmora
