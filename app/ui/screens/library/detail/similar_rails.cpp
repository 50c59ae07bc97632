#include "ui/screens/library/detail/similar_rails.h"

#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/item_extras.h"
#include "ui/screens/library/poster_tile.h"

namespace velmora {

namespace {

const QString kHeading = QStringLiteral("More like this");

std::optional<ProviderKind> kindOf(const IptvProviderPtr &provider)
{
    return provider ? std::optional<ProviderKind>(provider->kind) : std::nullopt;
}

Tile similarFilmTile(const VodItem &film, const IptvProviderPtr &provider)
{
    PosterTileInputs inputs;
    inputs.id = film.id;
    inputs.title = film.title;
    inputs.subtitle = film.year;
    inputs.posterUrl = film.poster;
    inputs.lookupTitle = film.title;
    inputs.lookupYear = film.year;
    inputs.kind = TmdbKind::movie;
    inputs.source = kindOf(provider);
    return posterTile(inputs);
}

Tile similarSeriesTile(const SeriesItem &series, const IptvProviderPtr &provider)
{
    PosterTileInputs inputs;
    inputs.id = series.id;
    inputs.title = series.title;
    inputs.subtitle = series.year;
    inputs.posterUrl = series.poster;
    inputs.lookupTitle = series.title;
    inputs.kind = TmdbKind::tv;
    inputs.count = series.unplayedCount;
    inputs.source = kindOf(provider);
    return posterTile(inputs);
}

}  // namespace

SimilarMoviesRail::SimilarMoviesRail(ProviderContainer &container, PosterSource *posters, IptvProviderPtr provider,
                                     QString nativeId, std::function<void(const VodItem &)> onChoose, QWidget *parent)
    : PosterRail(kHeading, posters, {}, parent)
    , m_watch(container)
    , m_provider(provider)
{
    setObjectName(QStringLiteral("similarRail"));
    connect(this, &PosterRail::tileChosen, this, [this, onChoose = std::move(onChoose)](int row) {
        if (row >= 0 && row < m_shown.size())
            onChoose(m_shown[row]);
    });
    m_watch(ratingCapProvider, [this](const RatingCap &cap) {
        m_cap = cap;
        refresh();
    });
    m_watch(similarMoviesProvider(ItemRefKey{std::move(nativeId), std::move(provider)}),
            [this](const AsyncValue<QList<VodItem>> &films) {
                m_found = films.valueOr({});
                refresh();
            });
}

void SimilarMoviesRail::refresh()
{
    m_shown = m_cap.keep(m_found);
    QList<Tile> tiles;
    for (const VodItem &film : m_shown)
        tiles.append(similarFilmTile(film, m_provider));
    setTiles(std::move(tiles));
}

SimilarSeriesRail::SimilarSeriesRail(ProviderContainer &container, PosterSource *posters, IptvProviderPtr provider,
                                     QString nativeId, std::function<void(const SeriesItem &)> onChoose, QWidget *parent)
    : PosterRail(kHeading, posters, {}, parent)
    , m_watch(container)
    , m_provider(provider)
{
    setObjectName(QStringLiteral("similarRail"));
    connect(this, &PosterRail::tileChosen, this, [this, onChoose = std::move(onChoose)](int row) {
        if (row >= 0 && row < m_shown.size())
            onChoose(m_shown[row]);
    });
    m_watch(ratingCapProvider, [this](const RatingCap &cap) {
        m_cap = cap;
        refresh();
    });
    m_watch(similarSeriesProvider(ItemRefKey{std::move(nativeId), std::move(provider)}),
            [this](const AsyncValue<QList<SeriesItem>> &series) {
                m_found = series.valueOr({});
                refresh();
            });
}

void SimilarSeriesRail::refresh()
{
    m_shown = m_cap.keep(m_found);
    QList<Tile> tiles;
    for (const SeriesItem &series : m_shown)
        tiles.append(similarSeriesTile(series, m_provider));
    setTiles(std::move(tiles));
}

}  // namespace velmora
