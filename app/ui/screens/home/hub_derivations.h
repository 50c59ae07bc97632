#pragma once

// What the library hub's hero and rails show, worked out from the lists it watches: plain functions, so
// every rule is tested without a window. Each takes the profile's rating cap; nothing above it comes out.

#include "data/catalogue/catalogue_keys.h"
#include "data/catalogue/catalogue_records.h"
#include "data/library/continue_watching.h"
#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"
#include "data/line_up.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>
#include <random>
#include <variant>

namespace velmora {

// Where a tap on the hub leads: nowhere, the player, a film's page or a series' page.
using HubTarget = std::variant<std::monostate, Channel, MovieDetailKey, SeriesDetailKey>;

[[nodiscard]] HubTarget filmPage(const MovieEntry &film);
[[nodiscard]] HubTarget seriesPage(const SeriesEntry &series);
[[nodiscard]] HubTarget playFilm(const MovieEntry &film);
// A continue item's page: its film's, else its series', else nowhere.
[[nodiscard]] HubTarget continuePage(const ContinueItem &item);
// A film plays; an episode with its series plays as the episode channel; anything else opens its page.
[[nodiscard]] HubTarget resumeContinue(const ContinueItem &item);

// The series' year as its first four characters; none when shorter.
[[nodiscard]] std::optional<QString> shortYear(const std::optional<QString> &year);

// --- The hero carousel

inline constexpr qsizetype kHeroSlideLimit = 5;
inline constexpr qsizetype kHubContinueSlides = 2;
inline constexpr qsizetype kHeroCandidates = 8;

struct HeroEntry
{
    QString title = {};
    QString meta = {};
    std::optional<QString> image = {};
    double progress = 0;
    std::optional<QString> remaining = {};
    QString badge = {};
    HubTarget play = {};
    HubTarget details = {};
};

[[nodiscard]] HeroEntry continueEntry(const ContinueItem &item);
[[nodiscard]] HeroEntry movieEntry(const MovieEntry &film);
[[nodiscard]] HeroEntry seriesEntry(const SeriesEntry &series);
// "<n> min left" for a whole minute or more of a known duration.
[[nodiscard]] std::optional<QString> remainingLabel(std::optional<qint64> durationMs, std::optional<qint64> positionMs);
// Up to two continue items, then the first eight films and then series not already being watched, five at most.
[[nodiscard]] QList<HeroEntry> hubHeroSlides(const ContinueItems &watching, const MovieEntries &films,
                                          const SeriesEntries &series, const RatingCap &cap);
// The title the backdrop is looked up by: the part before the first " · ".
[[nodiscard]] QString backdropTitle(const QString &title);
// "Resume" rather than "Play" past the first percent.
[[nodiscard]] inline bool offersResume(double progress) { return progress > 0.01; }

// --- "Recent channels"

inline constexpr qsizetype kRecentChannelLimit = 16;

// One source's visible line-up by channel id (the first channel of an id). Built once per line-up value.
struct LineupIndex
{
    LineUp channels;
    // The ids' UTF-8 in the line-up's own texts, which channels keeps alive.
    QHash<QByteArrayView, qsizetype> byId;
};
[[nodiscard]] LineupIndex indexLineup(const LineUp &channels);
// The recent ids' channels in recents order, each from the first line-up that holds it; unknown ids skipped.
[[nodiscard]] QList<Channel> recentChannels(const QStringList &recentIds, const QList<const LineupIndex *> &lineups,
                                            qsizetype limit = kRecentChannelLimit);

// --- "Continue Watching"

// The items in order, an episode dropped when an earlier episode of its series was kept (no series: by
// title); films always stay.
[[nodiscard]] ContinueItems onePerSeries(const ContinueItems &items);

// --- "Picked for you"

inline constexpr qsizetype kPickLimit = 12;

struct ForYouPick
{
    IptvProviderPtr provider;
    std::optional<VodItem> film;
    std::optional<SeriesItem> series;

    [[nodiscard]] HubTarget open() const;
};

// Only children's caps ("G", "PG", "TV-Y", "TV-Y7", "TV-G", any letter case) get picks.
[[nodiscard]] bool showsPicks(const RatingCap &cap);
// year x 10000 + month x 100 + day.
[[nodiscard]] quint32 daySeed(QDate day);
// An index below bound from the generator, without modulo bias: the same on every standard library.
[[nodiscard]] quint32 boundedDraw(std::mt19937 &generator, quint32 bound);
// Fisher–Yates from the last place down, over a generator seeded with seed.
template <typename T>
void shuffleWithSeed(QList<T> &items, quint32 seed)
{
    std::mt19937 generator(seed);
    for (qsizetype i = items.size() - 1; i > 0; --i)
        items.swapItemsAt(i, qsizetype(boundedDraw(generator, quint32(i + 1))));
}
// The allowed films then series, shuffled for the day, the first twelve; none outside a child's cap.
[[nodiscard]] QList<ForYouPick> pickedForYou(const MovieEntries &films, const SeriesEntries &series,
                                            const RatingCap &cap, QDate today);

// --- Genre rails

inline constexpr qsizetype kGenreRails = 3;
inline constexpr qsizetype kGenreRailItems = 20;

// Each title's first two genres, trimmed, counted by exact text; the most counted first (ties in the order
// first met). Unfiltered by the cap.
[[nodiscard]] QList<std::pair<QString, int>> genreCounts(const MovieEntries &films, const SeriesEntries &series);

struct GenreRailItems
{
    QString genre;
    MovieEntries films;
    SeriesEntries series;
};
// The three most counted genres' allowed titles (letter case ignored), at most 20 of each kind; a genre
// with none left makes no rail and the others keep their order.
[[nodiscard]] QList<GenreRailItems> genreRails(const MovieEntries &films, const SeriesEntries &series,
                                               const RatingCap &cap);

// --- "My Media" and the AI texts

// The posters of the allowed titles in list order, titles without one skipped.
[[nodiscard]] QStringList posterUrls(const MovieEntries &films, const RatingCap &cap);
[[nodiscard]] QStringList posterUrls(const SeriesEntries &series, const RatingCap &cap);

// The name a continue item goes by: its series', else its film's, else its own title.
[[nodiscard]] QString continueName(const ContinueItem &item);

struct TonightInputs
{
    QStringList continueTitles;
    QStringList libraryTitles;
    friend bool operator==(const TonightInputs &, const TonightInputs &) = default;
};
// The first five continue names and the first eight films' and six series' titles, all within the cap;
// none when the three allowed lists are empty.
[[nodiscard]] std::optional<TonightInputs> tonightInputs(const ContinueItems &watching, const MovieEntries &films,
                                                         const SeriesEntries &series, const RatingCap &cap);

struct BlurbInputs
{
    QString reason;
    QString title;
    friend bool operator==(const BlurbInputs &, const BlurbInputs &) = default;
};
// "you watched <first allowed continue name>" about the first allowed film; none without either.
[[nodiscard]] std::optional<BlurbInputs> latestMoviesBlurb(const ContinueItems &watching, const MovieEntries &films,
                                                           const RatingCap &cap);

}  // namespace velmora
