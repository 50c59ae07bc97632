#include "data/library/next_episode.h"

#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/catalogue_urls.h"
#include "data/library/episode_lookup.h"
#include "data/library/library_lists.h"

#include <algorithm>

namespace velmora {

namespace {

QCoro::Task<NextEpisodeAnswer> findNextEpisode(Ref ref, NextEpisodeRequest request)
{
    const std::optional<QString> target = episodeNativeIdOf(request.currentId);
    if (!request.seriesKey || !target)
        co_return std::nullopt;
    const SeriesEntries library = co_await ref.watchAsync(allSeriesProvider);
    const auto entry = std::find_if(library.cbegin(), library.cend(),
                                    [&](const SeriesEntry &e) { return e.item.id == *request.seriesKey; });
    if (entry == library.cend())
        co_return std::nullopt;
    const SeriesEntry series = *entry;
    // Named: GCC 12 mis-builds braced temporaries inside a co_await.
    const SeriesDetailKey key{series.provider, series.item};
    const SeriesDetail detail = co_await ref.watchAsync(seriesDetailProvider(key));
    std::optional<Episode> current = findEpisode(detail, *target);
    if (!current)
        current = findEpisodeByName(detail, request.title);
    if (!current)
        co_return std::nullopt;
    const std::optional<Episode> next = episodeAfter(detail, *current);
    if (!next)
        co_return std::nullopt;
    co_return NextEpisodeResult{*next, episodeChannel(*series.provider, series.item, *next)};
}

}  // namespace

const FutureProviderFamily<NextEpisodeRequest, NextEpisodeAnswer> nextEpisodeProvider(
    [](Ref ref, NextEpisodeRequest request) { return findNextEpisode(std::move(ref), std::move(request)); },
    {.name = "nextEpisodeProvider"});

QCoro::Task<std::optional<Channel>> LibraryNextEpisodes::next(NextEpisodeRequest request)
{
    if (!m_container)
        co_return std::nullopt;
    const NextEpisodeAnswer answer = co_await m_container->readAsync(nextEpisodeProvider(std::move(request)));
    if (!answer)
        co_return std::nullopt;
    co_return answer->channel;
}

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, NextEpisodeAnswer);

}  // namespace velmora
