#include "data/catalogue/server_mapping.h"

#include "data/servers/emby_jellyfin_client.h"
#include "platform/errors.h"
#include "platform/json_values.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace velmora::server_mapping {

namespace {

const QString kUntitled = QStringLiteral("Untitled");
const QString kServerExt = QStringLiteral("mkv");
constexpr int kPosterWidth = 400;
constexpr int kCastThumbWidth = 200;

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<QString> text(const QJsonValue &value)
{
    if (isAbsent(value))
        return std::nullopt;
    return jsonValueAsText(value);
}

// A number truncated to an integer; anything else (text included) is absent.
std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = std::trunc(value.toDouble());
    if (!(number > double(std::numeric_limits<qint64>::min()) && number < double(std::numeric_limits<qint64>::max())))
        return std::nullopt;
    return value.toInteger(qint64(number));
}

std::optional<qint64> ticksToMs(const QJsonValue &value)
{
    const std::optional<qint64> ticks = integer(value);
    if (!ticks)
        return std::nullopt;
    return *ticks / kEmbyTicksPerMs;
}

// A season or episode number: 0 when absent, a failure when present but no number.
int requiredIndex(const QJsonObject &item, const QString &field)
{
    const QJsonValue value = item.value(field);
    if (isAbsent(value))
        return 0;
    const std::optional<qint64> number = integer(value);
    if (!number)
        throw ProgrammingError(QStringLiteral("\"%1\" is not a number: %2").arg(field, jsonValueAsText(value)));
    return int(std::clamp<qint64>(*number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QList<QString> textsOf(const QJsonValue &list)
{
    QList<QString> texts;
    if (!list.isArray())
        return texts;
    for (const QJsonValue &entry : list.toArray())
        texts.append(jsonValueAsText(entry));
    return texts;
}

// The field as text of each entry that is an object holding it.
QList<QString> namesOf(const QJsonValue &list, const QString &field)
{
    QList<QString> names;
    if (!list.isArray())
        return names;
    for (const QJsonValue &entry : list.toArray()) {
        if (entry.isObject() && entry.toObject().contains(field))
            names.append(jsonValueAsText(entry.toObject().value(field)));
    }
    return names;
}

// What films and series share in Emby and Jellyfin.
template <typename Item>
void fillEmbyCommon(Item &record, const IptvProvider &provider, const EmbyJellyfinClient &client,
                    const EmbyItem &item)
{
    record.providerId = provider.id;
    record.nativeId = text(item.value(QLatin1String("Id"))).value_or(QString());
    record.title = text(item.value(QLatin1String("Name"))).value_or(kUntitled);
    record.poster = client.imageUrl(record.nativeId, kPosterWidth);
    record.plot = text(item.value(QLatin1String("Overview")));
    record.year = text(item.value(QLatin1String("ProductionYear")));
    record.rating = text(item.value(QLatin1String("CommunityRating")));
    record.addedAtMs = embyDate(item.value(QLatin1String("DateCreated")));
    record.genres = textsOf(item.value(QLatin1String("Genres")));
    record.studios = embyStudios(item.value(QLatin1String("Studios")));
    record.cast = embyCast(client, item.value(QLatin1String("People")));
    const QJsonValue userData = item.value(QLatin1String("UserData"));
    record.isFavorite = userData.isObject() && userData.toObject().value(QLatin1String("IsFavorite")) == QJsonValue(true);
}

template <typename Item>
void fillPlexCommon(Item &record, const IptvProvider &provider, const PlexClient &client, const PlexItem &item)
{
    record.providerId = provider.id;
    record.nativeId = text(item.value(QLatin1String("ratingKey"))).value_or(QString());
    record.title = text(item.value(QLatin1String("title"))).value_or(kUntitled);
    record.poster = client.imageUrl(text(item.value(QLatin1String("thumb"))));
    record.plot = text(item.value(QLatin1String("summary")));
    record.year = text(item.value(QLatin1String("year")));
    record.rating = text(item.value(QLatin1String("rating")));
    if (const std::optional<qint64> seconds = integer(item.value(QLatin1String("addedAt"))))
        record.addedAtMs = *seconds * 1000;
    record.genres = plexTags(item.value(QLatin1String("Genre")));
    record.studios = plexTags(item.value(QLatin1String("Studio")));
    record.cast = plexCast(client, item.value(QLatin1String("Role")));
}

}  // namespace

VodItem embyToVod(const IptvProvider &provider, const EmbyJellyfinClient &client, const EmbyItem &item)
{
    VodItem film;
    fillEmbyCommon(film, provider, client, item);
    film.id = catalogue_ids::film(provider.id, film.nativeId);
    film.ext = kServerExt;
    const QJsonValue sources = item.value(QLatin1String("MediaSources"));
    if (sources.isArray() && !sources.toArray().isEmpty()) {
        const QJsonValue first = sources.toArray().first();
        film.ext = text(first.toObject().value(QLatin1String("Container"))).value_or(kServerExt);
    }
    film.durationMs = ticksToMs(item.value(QLatin1String("RunTimeTicks")));
    const QJsonValue userData = item.value(QLatin1String("UserData"));
    if (userData.isObject())
        film.viewOffsetMs = ticksToMs(userData.toObject().value(QLatin1String("PlaybackPositionTicks")));
    const QJsonValue taglines = item.value(QLatin1String("Taglines"));
    if (taglines.isArray() && !taglines.toArray().isEmpty())
        film.tagline = jsonValueAsText(taglines.toArray().first());
    return film;
}

SeriesItem embyToSeries(const IptvProvider &provider, const EmbyJellyfinClient &client, const EmbyItem &item)
{
    SeriesItem series;
    fillEmbyCommon(series, provider, client, item);
    series.id = catalogue_ids::series(provider.id, series.nativeId);
    const QJsonValue userData = item.value(QLatin1String("UserData"));
    if (userData.isObject())
        series.unplayedCount = integer(userData.toObject().value(QLatin1String("UnplayedItemCount")));
    return series;
}

VodItem plexToVod(const IptvProvider &provider, const PlexClient &client, const PlexItem &item)
{
    VodItem film;
    fillPlexCommon(film, provider, client, item);
    film.id = catalogue_ids::film(provider.id, film.nativeId);
    film.tagline = text(item.value(QLatin1String("tagline")));
    film.durationMs = integer(item.value(QLatin1String("duration")));
    film.viewOffsetMs = integer(item.value(QLatin1String("viewOffset")));
    film.ext = kServerExt;
    return film;
}

SeriesItem plexToSeries(const IptvProvider &provider, const PlexClient &client, const PlexItem &item)
{
    SeriesItem series;
    fillPlexCommon(series, provider, client, item);
    series.id = catalogue_ids::series(provider.id, series.nativeId);
    const std::optional<qint64> leaves = integer(item.value(QLatin1String("leafCount")));
    const std::optional<qint64> viewed = integer(item.value(QLatin1String("viewedLeafCount")));
    if (leaves && viewed)
        series.unplayedCount = *leaves - *viewed;
    return series;
}

QList<CastMember> embyCast(const EmbyJellyfinClient &client, const QJsonValue &people)
{
    QList<CastMember> cast;
    if (!people.isArray())
        return cast;
    for (const QJsonValue &entry : people.toArray()) {
        if (cast.size() == kCastLimit)
            break;
        if (!entry.isObject())
            continue;
        const QJsonObject person = entry.toObject();
        if (text(person.value(QLatin1String("Type"))).value_or(QString()) != QLatin1String("Actor"))
            continue;
        CastMember member;
        member.name = text(person.value(QLatin1String("Name"))).value_or(QString());
        member.role = text(person.value(QLatin1String("Role")));
        if (!isAbsent(person.value(QLatin1String("PrimaryImageTag"))))
            member.thumb = client.imageUrl(jsonValueAsText(person.value(QLatin1String("Id"))), kCastThumbWidth);
        cast.append(std::move(member));
    }
    return cast;
}

QList<QString> embyStudios(const QJsonValue &studios)
{
    return namesOf(studios, QStringLiteral("Name"));
}

std::optional<qint64> embyDate(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    // Servers write up to seven fraction digits and an offset or "Z"; a time without a zone is taken as UTC.
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const QRegularExpressionMatch match = iso.match(value.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    const QString zone = match.captured(8);
    if (!zone.isEmpty() && zone != QLatin1String("Z")) {
        const QString digits = zone.mid(1).remove(u':');
        offsetSeconds = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
        if (zone.front() == u'-')
            offsetSeconds = -offsetSeconds;
    }
    // The fraction cut to milliseconds, which floors it: it only ever adds to the instant.
    const int ms = match.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QDateTime at(date, time, Qt::UTC);
    return at.toMSecsSinceEpoch() + ms - qint64(offsetSeconds) * 1000;
}

QList<CastMember> plexCast(const PlexClient &client, const QJsonValue &roles)
{
    QList<CastMember> cast;
    if (!roles.isArray())
        return cast;
    for (const QJsonValue &entry : roles.toArray()) {
        if (cast.size() == kCastLimit)
            break;
        if (!entry.isObject())
            continue;
        const QJsonObject role = entry.toObject();
        CastMember member;
        member.name = text(role.value(QLatin1String("tag"))).value_or(QString());
        member.role = text(role.value(QLatin1String("role")));
        if (const std::optional<QString> thumb = text(role.value(QLatin1String("thumb"))))
            member.thumb = thumb->isEmpty() ? QString() : client.imageUrl(thumb);
        cast.append(std::move(member));
    }
    return cast;
}

QList<QString> plexTags(const QJsonValue &tags)
{
    return namesOf(tags, QStringLiteral("tag"));
}

void addEmbyEpisode(SeriesDetail &detail, const EmbyItem &item)
{
    Episode episode;
    episode.season = requiredIndex(item, QStringLiteral("ParentIndexNumber"));
    episode.nativeId = text(item.value(QLatin1String("Id"))).value_or(QString());
    episode.number = requiredIndex(item, QStringLiteral("IndexNumber"));
    episode.title = text(item.value(QLatin1String("Name"))).value_or(QString());
    episode.ext = kServerExt;
    episode.plot = text(item.value(QLatin1String("Overview")));
    episode.durationMs = ticksToMs(item.value(QLatin1String("RunTimeTicks")));
    detail.season(episode.season).append(std::move(episode));
}

int plexSeasonNumber(const PlexItem &season)
{
    return requiredIndex(season, QStringLiteral("index"));
}

void addPlexEpisode(SeriesDetail &detail, int season, const PlexItem &item)
{
    Episode episode;
    episode.season = season;
    episode.nativeId = text(item.value(QLatin1String("ratingKey"))).value_or(QString());
    episode.number = requiredIndex(item, QStringLiteral("index"));
    episode.title = text(item.value(QLatin1String("title"))).value_or(QString());
    episode.ext = kServerExt;
    episode.plot = text(item.value(QLatin1String("summary")));
    episode.durationMs = integer(item.value(QLatin1String("duration")));
    detail.season(season).append(std::move(episode));
}

}  // namespace velmora::server_mapping
