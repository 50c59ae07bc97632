#pragma once

// What the television hub shows, worked out from the providers' values on every change: the hero's slides,
// what each tile and slide opens, the rails' tiles, the empty state's and the update banner's words.
// Plain functions, so every rule is tested without a window.

#include "data/catalogue/catalogue_keys.h"
#include "data/catalogue/catalogue_records.h"
#include "data/channel.h"
#include "data/line_up.h"
#include "data/sources/provider_store.h"
#include "data/update/update_state.h"
#include "ui/models/tile_list_model.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace velmora {

// Where activating a tile or a slide leads: a film page, a series page, the player, or nowhere.
using TvDestination = std::variant<std::monostate, MovieDetailKey, SeriesDetailKey, Channel>;

[[nodiscard]] bool leadsNowhere(const TvDestination &destination);

// One hero slide. Its "Play" and "More Info" both lead where a rail tile of the same item does.
struct TvHeroSlide
{
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> image;
    TvDestination destination;

    [[nodiscard]] static TvHeroSlide fromContinue(const ContinueItem &item);
    // The title; the year and the score, those present, joined by " • "; the poster.
    [[nodiscard]] static TvHeroSlide fromMovie(const MovieEntry &entry);
    [[nodiscard]] static TvHeroSlide fromSeries(const SeriesEntry &entry);
};

inline constexpr qsizetype kHeroContinueSlides = 3;
inline constexpr qsizetype kHeroFilmSlides = 5;
inline constexpr qsizetype kHeroSeriesSlides = 5;

// The first 3 continue items, then the first 5 films, then the first 5 series.
[[nodiscard]] QList<TvHeroSlide> heroSlides(const QList<ContinueItem> &continueItems, const QList<MovieEntry> &films,
                                            const QList<SeriesEntry> &series);
// The slide an index shows once the slides changed: the index is kept and read modulo their count.
[[nodiscard]] int heroSlideAt(int index, qsizetype count);

// A film continue item carrying its film opens the film page; else one carrying its series opens the series
// page; else nothing.
[[nodiscard]] TvDestination continueDestination(const ContinueItem &item);

// The first Xtream Codes source of the list, wherever it stands; null when there is none.
[[nodiscard]] IptvProviderPtr liveSourceOf(const SourceList &sources);
inline constexpr qsizetype kLiveRailChannels = 40;

// The Live TV rail: the first 40 channels that are not adult.
[[nodiscard]] QList<Channel> liveRailChannels(const LineUp &channels);

// The rails' tiles: continue items (title, subtitle, image, progress), films and series (title, year,
// poster), channels (name, logo).
[[nodiscard]] QList<Tile> continueTiles(const QList<ContinueItem> &items);
[[nodiscard]] QList<Tile> filmTiles(const QList<MovieEntry> &films);
[[nodiscard]] QList<Tile> seriesTiles(const QList<SeriesEntry> &series);
[[nodiscard]] QList<Tile> channelTiles(const QList<Channel> &channels);

struct TvEmptyTexts
{
    QString title;
    QString text;

    bool operator==(const TvEmptyTexts &) const = default;
};

// The first row that holds decides: loading, a live source, any source, none.
[[nodiscard]] TvEmptyTexts emptyStateTexts(bool loading, bool hasSources, bool hasLiveSource);

struct TvUpdateBannerTexts
{
    bool shown = false;
    bool downloading = false;
    int percent = 0;
    QString title;
    QString text;
    QString actionLabel;   // "Update now" or "Retry"; empty while downloading (no button)
    bool laterEnabled = true;

    bool operator==(const TvUpdateBannerTexts &) const = default;
};

[[nodiscard]] TvUpdateBannerTexts updateBannerTexts(const UpdateState &state);

}  // namespace velmora
