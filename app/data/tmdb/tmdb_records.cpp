#include "data/tmdb/tmdb_records.h"

#include "platform/json_values.h"

#include <QJsonValue>

namespace velmora {

namespace {

std::optional<QString> textOrNone(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> imageUrl(const QString &imageBase, const char *size, const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    // The service's paths begin with "/".
    return imageBase + QStringLiteral("/t/p/") + QLatin1String(size) + *path;
}

}  // namespace

QString tmdbKindName(TmdbKind kind)
{
    return kind == TmdbKind::movie ? QStringLiteral("movie") : QStringLiteral("tv");
}

std::optional<QString> TmdbResult::posterUrl() const
{
    return imageUrl(imageBase, "w500", posterPath);
}

std::optional<QString> TmdbResult::backdropUrl() const
{
    return imageUrl(imageBase, "w1280", backdropPath);
}

QJsonObject TmdbResult::toCacheJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("p"), orNull(posterPath)},
            {QStringLiteral("b"), orNull(backdropPath)},
            {QStringLiteral("o"), orNull(overview)},
            {QStringLiteral("v"), vote ? QJsonValue(*vote) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("d"), orNull(date)}};
}

std::optional<TmdbResult> TmdbResult::fromCacheJson(const QJsonObject &object, const QString &imageBase)
{
    const std::optional<qint64> id = jsonValueAsFittingInt(object.value(QLatin1String("id")));
    if (!id)
        return std::nullopt;
    const QJsonValue vote = object.value(QLatin1String("v"));
    return TmdbResult{*id,
                      textOrNone(object.value(QLatin1String("p"))),
                      textOrNone(object.value(QLatin1String("b"))),
                      textOrNone(object.value(QLatin1String("o"))),
                      vote.isDouble() ? std::optional<double>(vote.toDouble()) : std::nullopt,
                      textOrNone(object.value(QLatin1String("d"))),
                      imageBase};
}

std::optional<TmdbResult> TmdbResult::fromSearchJson(const QJsonObject &object, const QString &imageBase)
{
    // An id too large to hold names no title: the hit is skipped like one without an id.
    const std::optional<qint64> id = jsonValueAsFittingInt(object.value(QLatin1String("id")));
    const QJsonValue vote = object.value(QLatin1String("vote_average"));
    if (!id || !(vote.isDouble() || vote.isNull() || vote.isUndefined()))
        return std::nullopt;
    QJsonValue date = object.value(QLatin1String("release_date"));
    if (date.isUndefined() || date.isNull())
        date = object.value(QLatin1String("first_air_date"));
    return TmdbResult{*id,
                      textOrNone(object.value(QLatin1String("poster_path"))),
                      textOrNone(object.value(QLatin1String("backdrop_path"))),
                      textOrNone(object.value(QLatin1String("overview"))),
                      vote.isDouble() ? std::optional<double>(vote.toDouble()) : std::nullopt,
                      textOrNone(date),
                      imageBase};
}

TmdbServiceConfig TmdbServiceConfig::fromBuild()
{
    return {QStringLiteral(VELMORA_TMDB_API_BASE), QStringLiteral(VELMORA_TMDB_IMAGE_BASE),
            QStringLiteral(VELMORA_TMDB_API_KEY)};
}

}  // namespace velmora
