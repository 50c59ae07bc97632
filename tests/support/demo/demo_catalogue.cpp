#include "demo_catalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmora::demo {

namespace {

struct DemoTitle
{
    int id;
    const char *name;
    int year;
    double rating;
    int logo;  // a channel logo stands in for the poster
};

constexpr DemoTitle kFilms[] = {
    {5001, "A River Apart", 2016, 7.4, 1},    {5002, "Glass Meridian", 2022, 8.1, 2},
    {5003, "Lanterns of Kell", 2019, 6.9, 3}, {5004, "North of Nowhere", 2021, 7.2, 4},
    {5005, "The Tin Orchestra", 2018, 6.5, 5}, {5006, "Winter Signal", 2023, 7.8, 6},
    {5007, "Paper Harbour", 2015, 6.1, 7},    {5008, "Salt and Static", 2020, 7.0, 8},
};

constexpr DemoTitle kSeries[] = {
    {7001, "Harbor Street", 2020, 8.1, 9},
    {7002, "Quiet Hours", 2024, 7.6, 10},
    {7003, "The Long Relay", 2018, 7.9, 11},
};

QByteArray compact(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QString poster(const QString &baseUrl, int logo)
{
    return baseUrl + QStringLiteral("/logos/%1.png").arg(logo);
}

}  // namespace

QByteArray filmsJson(const QString &baseUrl)
{
    QJsonArray list;
    int num = 1;
    for (const DemoTitle &film : kFilms) {
        list.append(QJsonObject{{"num", num++},
                                {"name", QString::fromUtf8(film.name)},
                                {"stream_type", "movie"},
                                {"stream_id", film.id},
                                {"stream_icon", poster(baseUrl, film.logo)},
                                {"rating", QString::number(film.rating)},
                                {"rating_5based", film.rating / 2},
                                {"year", QString::number(film.year)},
                                {"added", "1735689600"},
                                {"is_adult", 0},
                                {"category_id", "20"},
                                {"container_extension", "ts"},
                                {"custom_sid", ""},
                                {"direct_source", ""}});
    }
    return compact(list);
}

QByteArray seriesJson(const QString &baseUrl)
{
    QJsonArray list;
    int num = 1;
    for (const DemoTitle &series : kSeries) {
        // Panels send the id as text as often as as a number.
        const QJsonValue id = num % 2 ? QJsonValue(series.id) : QJsonValue(QString::number(series.id));
        list.append(QJsonObject{{"num", num++},
                                {"name", QString::fromUtf8(series.name)},
                                {"series_id", id},
                                {"cover", poster(baseUrl, series.logo)},
                                {"plot", QString::fromUtf8(series.name) + QStringLiteral(", a demo series.")},
                                {"cast", "Ann Ames, Bo Berg"},
                                {"director", "Cy Cole"},
                                {"genre", "Drama"},
                                {"releaseDate", QStringLiteral("%1-03-01").arg(series.year)},
                                {"last_modified", "1735689600"},
                                {"rating", QString::number(series.rating)},
                                {"rating_5based", series.rating / 2},
                                {"backdrop_path", QJsonArray{poster(baseUrl, series.logo)}},
                                {"youtube_trailer", ""},
                                {"episode_run_time", "44"},
                                {"category_id", "30"}});
    }
    return compact(list);
}

QByteArray seriesInfoJson(const QString &seriesId)
{
    const DemoTitle *found = nullptr;
    for (const DemoTitle &series : kSeries) {
        if (QString::number(series.id) == seriesId)
            found = &series;
    }
    if (!found)
        return compact(QJsonObject{{"info", QJsonObject{}}, {"episodes", QJsonArray{}}});
    QJsonObject seasons;
    const int seasonCount = found->id % 3 + 1;
    for (int season = 1; season <= seasonCount; ++season) {
        QJsonArray episodes;
        for (int number = 1; number <= 4; ++number) {
            episodes.append(QJsonObject{
                {"id", QString::number(found->id * 100 + season * 10 + number)},
                {"episode_num", number},
                {"title", QStringLiteral("%1 S%2E%3").arg(QString::fromUtf8(found->name)).arg(season).arg(number)},
                {"container_extension", "ts"},
                {"info", QJsonObject{{"plot", QStringLiteral("Episode %1 of season %2.").arg(number).arg(season)},
                                     {"duration_secs", 2640}}},
                {"season", season}});
        }
        seasons.insert(QString::number(season), episodes);
    }
    return compact(QJsonObject{
        {"info", QJsonObject{{"name", QString::fromUtf8(found->name)}, {"releaseDate", QString::number(found->year)}}},
        {"episodes", seasons}});
}

}  // namespace velmora::demo
