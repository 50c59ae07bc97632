/*
 * Answers a tile's request for a picture by trying its own URL, then a TMDB look-up, then a
 * generated file. A call that has no picture yet returns nothing and passes the ready callback to
 * the step it reached, so the tile can ask again later. Look-ups are shared by tiles with the same
 * query, and generated images are kept in memory already scaled.
 */
#include "ui/screens/library/tmdb_poster.h"

#include "data/ai/ai_poster_queue.h"
#include "data/tmdb/tmdb_repo.h"
#include "ui/models/tile_list_model.h"

namespace velmora {

struct TmdbPoster::Lookup
{
    ProviderSubscription subscription;
    QList<std::function<void()>> waiting;
};

TmdbPoster::TmdbPoster(ProviderContainer &container, ImageSource *images, QObject *parent)
    : QObject(parent)
    , m_container(container)
    , m_images(images)
{
}

TmdbPoster::~TmdbPoster() = default;

// The returned reference points at the shared Lookup and not into the hash, so it stays good when
// the hash grows.
TmdbPoster::Lookup &TmdbPoster::lookupOf(const TmdbQuery &query)
{
    auto it = m_lookups.find(query);
    if (it != m_lookups.end())
        return **it;
    auto lookup = std::make_shared<Lookup>();
    // The callback belongs to the subscription, which lives in the Lookup; a strong pointer here
    // would form a cycle that keeps both alive.
    std::weak_ptr<Lookup> weak = lookup;
    lookup->subscription = m_container.listen(tmdbLookupProvider(query), [weak](const auto *, const auto &state) {
        const std::shared_ptr<Lookup> alive = weak.lock();
        if (!alive || state.isLoading())
            return;
        // The list is emptied first, so callbacks run once, and one that asks again can't change
        // the list being walked.
        const QList<std::function<void()>> waiting = std::exchange(alive->waiting, {});
        for (const std::function<void()> &ready : waiting)
            ready();
    });
    return **m_lookups.insert(query, std::move(lookup));
}

std::optional<QImage> TmdbPoster::poster(const Tile &tile, QSize size, std::function<void()> ready)
{
    if (!tile.image.isEmpty())
        return m_images ? m_images->image(tile.image, size, std::move(ready)) : std::nullopt;
    if (!tile.lookup)
        return std::nullopt;
    Lookup &lookup = lookupOf(*tile.lookup);
    const AsyncValue<std::optional<TmdbResult>> state = m_container.read(tmdbLookupProvider(*tile.lookup));
    if (state.isLoading()) {
        if (ready)
            lookup.waiting.append(std::move(ready));
        return std::nullopt;
    }
    const std::optional<TmdbResult> *found = state.valueOrNull();
    // No value, an empty result and a result without a poster URL all fall through to generation.
    if (found && *found) {
        if (const std::optional<QString> url = (*found)->posterUrl())
            return m_images ? m_images->image(QUrl(*url), size, std::move(ready)) : std::nullopt;
    }
    return generated(*tile.lookup, size, std::move(ready));
}

std::optional<QImage> TmdbPoster::generated(const TmdbQuery &query, QSize size, std::function<void()> ready)
{
    if (!m_ai) {
        // Keeps the repository built while the page lives, and repaints nothing: a change of the settings
        // only matters for tiles painted after it.
        m_ai = std::make_unique<ProviderSubscription>(m_container.listen(aiRepoProvider, [](const auto *, const auto &) {}));
    }
    const auto repoState = m_container.read(aiRepoProvider);
    const std::shared_ptr<AiRepo> *repo = repoState.valueOrNull();
    if (!repo || !*repo || !AiPosterQueue::mayGenerate(**repo))
        return std::nullopt;
    const std::shared_ptr<AiPosterQueue> queue = m_container.read(aiPosterQueueProvider);
    const std::optional<QString> path = queue->poster(*repo, query, std::move(ready));
    if (!path)
        return std::nullopt;
    const QString key = *path + QLatin1Char('@') + QString::number(size.width());
    auto it = m_files.find(key);
    if (it == m_files.end()) {
        QImage image(*path);
        // The scaled picture covers size and may exceed it: 1000x1500 asked for at 200x280 becomes
        // 200x300.
        if (!image.isNull())
            image = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // A file that can't be read is stored as a null image, so later paints answer nothing
        // without reading it again.
        it = m_files.insert(key, image);
    }
    return it->isNull() ? std::nullopt : std::optional<QImage>(*it);
}

}  // namespace velmora
