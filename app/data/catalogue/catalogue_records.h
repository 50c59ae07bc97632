#pragma once

// The catalogue's records: what Emby, Jellyfin, Plex and Xtream sources report about films and series, in
// one form for every screen. Made by the loaders, held in the container's caches only, never stored.

#include "data/channel.h"
#include "data/sources/iptv_provider.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace velmora {

struct CastMember
{
    QString name;
    std::optional<QString> role;
    std::optional<QString> thumb;  // may be empty text

    friend bool operator==(const CastMember &, const CastMember &) = default;
};

// Cast lists stop here; the rest of a large cast is not mapped.
inline constexpr qsizetype kCastLimit = 12;

struct VodItem
{
    QString id;  // "<providerId>:vod:<nativeId>"
    QString providerId;
    qint64 streamId = 0;  // Xtream only
    QString nativeId;
    QString title;
    std::optional<QString> poster;
    std::optional<QString> plot;
    std::optional<QString> rating;  // the community score, for display
    std::optional<QString> ageRating;  // the age rating that rating caps test
    std::optional<QString> year;
    QString ext;
    std::optional<qint64> durationMs;
    std::optional<qint64> viewOffsetMs;
    std::optional<qint64> addedAtMs;
    QList<QString> genres;
    QList<QString> studios;
    std::optional<QString> tagline;
    QList<CastMember> cast;
    bool isFavorite = false;

    // The channel that plays the film from url (vodUrl's result).
    [[nodiscard]] Channel toChannel(const QString &url) const;

    friend bool operator==(const VodItem &, const VodItem &) = default;
};

struct SeriesItem
{
    QString id;  // "<providerId>:series:<nativeId>"
    QString providerId;
    qint64 seriesId = 0;  // Xtream only
    QString nativeId;
    QString title;
    std::optional<QString> poster;
    std::optional<QString> plot;
    std::optional<QString> rating;  // the community score, for display
    std::optional<QString> ageRating;  // the age rating that rating caps test
    std::optional<QString> year;
    std::optional<qint64> unplayedCount;
    std::optional<qint64> addedAtMs;
    QList<QString> genres;
    QList<QString> studios;
    QList<CastMember> cast;
    bool isFavorite = false;

    friend bool operator==(const SeriesItem &, const SeriesItem &) = default;
};

struct Episode
{
    qint64 id = 0;  // Xtream only
    QString nativeId;
    int season = 0;
    int number = 0;
    QString title;
    QString ext;
    std::optional<QString> plot;
    std::optional<qint64> durationMs;
    std::optional<QString> ageRating;

    friend bool operator==(const Episode &, const Episode &) = default;
};

// A season's number as a hash key; comparisons are counted, so a test can see look-ups stay constant.
struct SeasonKey
{
    int number = 0;
    friend bool operator==(SeasonKey a, SeasonKey b);
    friend size_t qHash(SeasonKey key, size_t seed) { return qHash(key.number, seed); }
};

// Season number to its episodes (sorted by number), in the order the source first reported each season.
class SeriesDetail
{
public:
    using Season = std::pair<int, QList<Episode>>;

    [[nodiscard]] const QList<Season> &seasons() const { return m_seasons; }
    [[nodiscard]] bool isEmpty() const { return m_seasons.isEmpty(); }
    [[nodiscard]] QList<int> seasonNumbers() const;
    // Empty for a season the source did not report.
    [[nodiscard]] QList<Episode> episodes(int season) const;

    // The season's list, made at the end on first use.
    QList<Episode> &season(int number);
    // Replaces the season's list, keeping its place when it was there.
    void setSeason(int number, QList<Episode> episodes);
    void sortEpisodes();
    // Episodes by their season, in the order each season first comes, each season sorted.
    [[nodiscard]] static SeriesDetail bySeason(QList<Episode> episodes);

    // Tests only: season numbers compared while finding seasons, over the whole process.
    [[nodiscard]] static qint64 seasonKeyComparisons();

    friend bool operator==(const SeriesDetail &a, const SeriesDetail &b) { return a.m_seasons == b.m_seasons; }

private:
    [[nodiscard]] const Season *find(int number) const;

    QList<Season> m_seasons;
    QHash<SeasonKey, qsizetype> m_places;  // season number to its place in m_seasons
};

struct CollectionItem
{
    QString id;
    QString name;
    std::optional<QString> thumb;
    std::optional<qint64> childCount;

    friend bool operator==(const CollectionItem &, const CollectionItem &) = default;
};

struct ExtraItem
{
    QString id;
    QString title;
    QString kind;  // lower case: "trailer", "extra" or the server's own type
    QString thumb;  // empty when there is none
    QString url;

    friend bool operator==(const ExtraItem &, const ExtraItem &) = default;
};

struct WatchlistEntry
{
    QString title;
    std::optional<QString> year;
    std::optional<QString> thumb;
    QString type;
    std::optional<QString> ratingKey;
    std::optional<VodItem> match;
    std::optional<SeriesItem> seriesMatch;  // a show's library series of the same title and year

    // In the library, as a film or as a series.
    [[nodiscard]] bool inLibrary() const { return match || seriesMatch; }

    friend bool operator==(const WatchlistEntry &, const WatchlistEntry &) = default;
};

enum class ContinueKind { movie, episode };

[[nodiscard]] QString continueKindName(ContinueKind kind);

struct ContinueItem
{
    IptvProviderPtr provider;
    ContinueKind kind = ContinueKind::movie;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> image;
    double progress = 0;
    std::optional<qint64> positionMs;
    std::optional<qint64> durationMs;
    std::optional<VodItem> movie;
    std::optional<SeriesItem> series;
    std::optional<Episode> episode;
    qint64 lastPlayedMs = 0;

    // "<providerId>:<kind>:<x>", x the first of the film's, the series' and the episode's native id, then
    // the title: one key for every episode of a series, so hiding it hides the series.
    [[nodiscard]] QString key() const;
};

// An item with the source that reported it; equal when both are (the source by identity).
template <typename Item>
struct LibraryEntry
{
    Item item;
    IptvProviderPtr provider;

    friend bool operator==(const LibraryEntry &, const LibraryEntry &) = default;
};

using MovieEntry = LibraryEntry<VodItem>;
using SeriesEntry = LibraryEntry<SeriesItem>;
using CollectionEntry = LibraryEntry<CollectionItem>;

namespace catalogue_ids {

[[nodiscard]] QString film(const QString &providerId, const QString &nativeId);
[[nodiscard]] QString series(const QString &providerId, const QString &nativeId);
[[nodiscard]] QString episode(const QString &providerId, const QString &episodeNativeId);

}  // namespace catalogue_ids

}  // namespace velmora
