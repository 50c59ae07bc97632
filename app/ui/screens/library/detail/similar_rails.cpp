/*
 * Fills the two rails of similar titles. Each constructor passes its own provider family and tile
 * function to feedRail(), which watches the rating cap and the titles found and rebuilds the tiles
 * when either changes. The list left after the cap is kept in the rail, so a chosen row can be
 * traced back to its item.
 */
#include "ui/screens/library/detail/similar_rails.h"

#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/item_extras.h"
#include "ui/screens/library/series_tiles.h"

namespace velmora {

namespace {

const QString kHeading = QStringLiteral("More like this");

// Feeds a rail from the similar titles of one item, within the cap: what both rails share.
template <typename Item, typename Family>
void feedRail(PosterRail *rail, Watch &watch, const Family &family, ItemRefKey key, QList<Item> &shown,
              Tile (*tileOf)(const LibraryEntry<Item> &), std::function<void(const Item &)> onChoose)
{
    // The latest value of each watch. It is shared because both callbacks outlive this call, and
    // each needs what the other one stored.
    struct Feed
    {
        RatingCap cap;
        QList<Item> found;
    };
    auto feed = std::make_shared<Feed>();
    // Copied now, because the key is moved away further down.
    const IptvProviderPtr provider = key.provider;
    // Holds a reference to the caller's list, which must therefore live as long as the rail. Tiles
    // are made in the list's order, so row 2 is shown[2].
    auto refresh = [rail, feed, &shown, tileOf, provider] {
        shown = feed->cap.keep(feed->found);
        QList<Tile> tiles;
        for (const Item &item : shown)
            tiles.append(tileOf(LibraryEntry<Item>{item, provider}));
        rail->setTiles(std::move(tiles));
    };
    QObject::connect(rail, &PosterRail::tileChosen, rail, [&shown, onChoose = std::move(onChoose)](int row) {
        if (row >= 0 && row < shown.size())
            onChoose(shown[row]);
    });
    watch(ratingCapProvider, [feed, refresh](const RatingCap &cap) {
        feed->cap = cap;
        refresh();
    });
    watch(family(std::move(key)), [feed, refresh](const AsyncValue<QList<Item>> &found) {
        // While loading or after a failure this is empty, which clears the rail.
        feed->found = found.valueOr({});
        refresh();
    });
}

}  // namespace

SimilarMoviesRail::SimilarMoviesRail(ProviderContainer &container, PosterSource *posters, IptvProviderPtr provider,
                                     QString nativeId, std::function<void(const VodItem &)> onChoose, QWidget *parent)
    : PosterRail(kHeading, posters, {}, parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("similarRail"));
    // Called from the body, when m_watch and m_shown are already constructed.
    feedRail(this, m_watch, similarMoviesProvider, ItemRefKey{std::move(nativeId), std::move(provider)}, m_shown,
             &plainFilmTile, std::move(onChoose));
}

SimilarSeriesRail::SimilarSeriesRail(ProviderContainer &container, PosterSource *posters, IptvProviderPtr provider,
                                     QString nativeId, std::function<void(const SeriesItem &)> onChoose, QWidget *parent)
    : PosterRail(kHeading, posters, {}, parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("similarRail"));
    feedRail(this, m_watch, similarSeriesProvider, ItemRefKey{std::move(nativeId), std::move(provider)}, m_shown,
             &plainSeriesTile, std::move(onChoose));
}

}  // namespace velmora
