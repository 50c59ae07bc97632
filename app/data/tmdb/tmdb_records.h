#pragma once

// What the TMDB repository asks and answers: the kind of title, the look-up key, a found title with its
// image URLs, and a similar title.

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace velmora {

// Stored by name: the name begins every cache key.
enum class TmdbKind { movie, tv };

[[nodiscard]] QString tmdbKindName(TmdbKind kind);

struct TmdbQuery
{
    QString title;
    std::optional<QString> year;
    TmdbKind kind = TmdbKind::movie;

    friend bool operator==(const TmdbQuery &, const TmdbQuery &) = default;
};

struct TmdbResult
{
    qint64 id = 0;
    std::optional<QString> posterPath;
    std::optional<QString> backdropPath;
    std::optional<QString> overview;
    std::optional<double> vote;
    std::optional<QString> date;
    // The service's image base the URLs start with; not stored.
    QString imageBase;

    [[nodiscard]] std::optional<QString> posterUrl() const;
    [[nodiscard]] std::optional<QString> backdropUrl() const;

    // The cache's form ("id", "p", "b", "o", "v", "d"; absent values as null), and back; none when "id"
    // is no number.
    [[nodiscard]] QJsonObject toCacheJson() const;
    [[nodiscard]] static std::optional<TmdbResult> fromCacheJson(const QJsonObject &object, const QString &imageBase);
    // One element of a search reply's "results"; none when "id" is no number or "vote_average" is
    // neither a number nor null.
    [[nodiscard]] static std::optional<TmdbResult> fromSearchJson(const QJsonObject &object, const QString &imageBase);

    friend bool operator==(const TmdbResult &, const TmdbResult &) = default;
};

struct TmdbSimilarTitle
{
    QString title;
    std::optional<QString> year;

    friend bool operator==(const TmdbSimilarTitle &, const TmdbSimilarTitle &) = default;
};

// Where the TMDB service is and its API key, from the build (VELMORA_TMDB_API_BASE,
// VELMORA_TMDB_IMAGE_BASE, VELMORA_TMDB_API_KEY; all empty unless a build sets them). Without a key or
// an API base nothing is asked.
struct TmdbServiceConfig
{
    QString apiBase;
    QString imageBase;
    QString apiKey;

    [[nodiscard]] bool configured() const { return !apiKey.isEmpty() && !apiBase.isEmpty(); }
    [[nodiscard]] static TmdbServiceConfig fromBuild();

    friend bool operator==(const TmdbServiceConfig &, const TmdbServiceConfig &) = default;
};

}  // namespace velmora

template <>
struct std::hash<velmora::TmdbQuery>
{
    std::size_t operator()(const velmora::TmdbQuery &query) const noexcept
    {
        return qHashMulti(0, query.title, query.year.value_or(QString()), query.year.has_value(),
                          static_cast<int>(query.kind));
    }
};
