/*
 * Turns favourites into suggestions from the library itself. The first favourites become seeds,
 * each is looked up at TMDB, and the similar titles are mapped back to library films and counted.
 * Films are handled as indexes into one list, so seeds, counts and order all speak of the same
 * entries. Without films or favourites the result is empty and TMDB is not asked.
 */
#include "data/library/recommendations.h"

#include "data/library/catalogue_favorites.h"
#include "data/tmdb/tmdb_repo.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace velmora {

namespace {

constexpr qsizetype kSeedLimit = 10;
constexpr qsizetype kRecommendationLimit = 20;

QString titleKey(const QString &title)
{
    return title.toLower().trimmed();
}

QCoro::Task<MovieEntries> recommend(Ref ref)
{
    const MovieEntries films = co_await ref.watchAsync(allMoviesProvider);
    if (films.isEmpty())
        co_return MovieEntries{};
    const catalogue::FavoriteOverrides favourites = ref.watch(catalogue::favoritesProvider);
    QSet<qsizetype> seeds;
    for (qsizetype i = 0; i < films.size() && seeds.size() < kSeedLimit; ++i)
        if (catalogue::isFavorite(favourites, films[i].item.id, films[i].item.isFavorite))
            seeds.insert(i);
    if (seeds.isEmpty())
        co_return MovieEntries{};
    // A later film of the same title replaces an earlier one.
    QHash<QString, qsizetype> byTitle;
    for (qsizetype i = 0; i < films.size(); ++i)
        byTitle.insert(titleKey(films[i].item.title), i);

    const std::shared_ptr<TmdbRepo> tmdb = ref.read(tmdbRepoProvider);
    QList<qsizetype> counted;  // in the order first counted
    QHash<qsizetype, int> counts;
    QList<qsizetype> seedOrder = seeds.values();
    // A QSet has no fixed order, and the order of the seeds decides ties further down, so they are
    // put back in library order.
    std::sort(seedOrder.begin(), seedOrder.end());
    for (const qsizetype seed : seedOrder) {
        const VodItem &film = films[seed].item;
        const std::optional<TmdbResult> found = co_await tmdb->lookup(TmdbKind::movie, film.title, film.year);
        if (!found)
            continue;
        const QList<TmdbSimilarTitle> similar = co_await tmdb->similarTitles(found->id);
        for (const TmdbSimilarTitle &title : similar) {
            // Matching is by title alone, ignoring case and outer spaces; the year plays no part.
            const auto match = byTitle.constFind(titleKey(title.title));
            if (match == byTitle.constEnd() || seeds.contains(*match))
                continue;
            // A missing count starts at 0, so a film joins counted at its first mention and later
            // ones only raise its count.
            if (counts[*match]++ == 0)
                counted.append(*match);
        }
    }
    // Equal counts stay in the order first counted: counts 1, 3, 1 for A, B, C give B, A, C.
    std::stable_sort(counted.begin(), counted.end(), [&](qsizetype a, qsizetype b) { return counts[a] > counts[b]; });
    MovieEntries recommended;
    for (const qsizetype index : counted.mid(0, kRecommendationLimit))
        recommended.append(films[index]);
    co_return recommended;
}

}  // namespace

const FutureProvider<MovieEntries> recommendedMoviesProvider(recommend, {.name = "recommendedMoviesProvider"});

}  // namespace velmora
