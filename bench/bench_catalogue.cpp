// Maps synthetic catalogue replies into records and prints their figures: an Xtream get_vod_streams reply
// of 100,000 films (about 30 MB), a get_series reply of 450,000 series (about 270 MB) and an Emby /Items
// reply of 20,000 films. Targets: the films under 150 ms; the series under 1.5 s and under 2x the JSON in
// peak memory. Each reply is taken over by the mapping, as the loaders do.

#include "bench_support.h"

#include "data/catalogue/server_mapping.h"
#include "data/catalogue/xtream_catalogue.h"
#include "data/servers/emby_items.h"
#include "data/servers/emby_jellyfin_client.h"

#include <QJsonDocument>

using namespace velmora;

namespace {

// Shaped like real panels' replies: escaped slashes, ids sometimes as text, nulls, fields nobody reads.
QByteArray syntheticFilms(int films)
{
    QByteArray json;
    json.reserve(qsizetype(films) * 320);
    json += '[';
    for (int i = 0; i < films; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        const QByteArray id = i % 5 == 0 ? "\"" + QByteArray::number(200000 + i) + "\"" : QByteArray::number(200000 + i);
        if (i > 0)
            json += ',';
        json += R"({"num":)" + n + R"(,"name":"Film number )" + n + (i % 9 == 0 ? R"( \u00e9t\u00e9 2019")" : R"( 2021")")
            + R"(,"stream_type":"movie","stream_id":)" + id
            + R"(,"stream_icon":"http:\/\/posters.example-iptv.com\/images\/movies\/)" + n
            + R"(.jpg","rating":)" + (i % 4 == 0 ? QByteArray("\"7.1\"") : QByteArray("6.4"))
            + R"(,"rating_5based":3.2,"year":)" + (i % 6 == 0 ? QByteArray("null") : QByteArray("\"2021\""))
            + R"(,"added":"1609459200","is_adult":0,"category_id":")" + QByteArray::number(i % 300 + 1)
            + R"(","category_ids":[)" + QByteArray::number(i % 300 + 1)
            + R"(],"container_extension":"mkv","custom_sid":null,"direct_source":""})";
    }
    json += ']';
    return json;
}

QByteArray syntheticSeries(int series)
{
    QByteArray json;
    json.reserve(qsizetype(series) * 640);
    json += '[';
    for (int i = 0; i < series; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        const QByteArray id = i % 3 == 0 ? "\"" + QByteArray::number(i + 1) + "\"" : QByteArray::number(i + 1);
        if (i > 0)
            json += ',';
        json += R"({"num":)" + n + R"(,"name":"Series )" + n + R"( 2020","series_id":)" + id
            + R"(,"cover":"http:\/\/posters.example-iptv.com\/images\/series\/)" + n
            + R"(.jpg","plot":"A family in a coastal town keeps a secret that pulls three generations together.")"
            + R"(,"cast":"Actor One, Actor Two, Actor Three, Actor Four","director":"Director Name")"
            + R"(,"genre":"Drama \/ Mystery \/ Thriller","releaseDate":"2020-03-01","last_modified":"1609459200")"
            + R"(,"rating":"7.8","rating_5based":3.9,"backdrop_path":["http:\/\/posters.example-iptv.com\/images\/backdrops\/)"
            + n + R"(.jpg"],"youtube_trailer":"dQw4w9WgXcQ","episode_run_time":"45","category_id":")"
            + QByteArray::number(i % 200 + 1) + R"(","category_ids":[)" + QByteArray::number(i % 200 + 1) + "]}";
    }
    json += ']';
    return json;
}

QByteArray syntheticEmbyItems(int films)
{
    QByteArray json;
    json.reserve(qsizetype(films) * 1400);
    json += R"({"Items":[)";
    for (int i = 0; i < films; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        const QByteArray id = QByteArray::number(0x5c2a8f0e6b1dLL + i, 16).rightJustified(32, '0');
        if (i > 0)
            json += ',';
        json += R"({"Name":"Film )" + n + R"(","ServerId":"5c2a8f0e6b1d4f3a9e7c0b2d4a6f8e10","Id":")" + id
            + R"(","DateCreated":"2024-03-01T10:00:00.0000000Z","Container":"mkv","PremiereDate":"2021-04-30T00:00:00.0000000Z")"
            + R"(,"CommunityRating":7.2,"RunTimeTicks":65400000000,"ProductionYear":2021,"IsFolder":false,"Type":"Movie")"
            + R"(,"Overview":"A quiet drama about a river, a town and the people in between.")"
            + R"(,"Taglines":["Some roads lead home."],"Genres":["Drama","Mystery"],"Studios":[{"Name":"Velmora Pictures","Id":"1"}])"
            + R"(,"People":[)";
        for (int p = 0; p < 6; ++p)
            json += (p ? "," : "") + QByteArray(R"({"Name":"Person )") + QByteArray::number(p) + R"(","Id":")"
                + QByteArray::number(p + 1) + R"(","Role":"Role","Type":")" + (p < 5 ? "Actor" : "Director")
                + R"(","PrimaryImageTag":"abc"})";
        json += R"(],"MediaSources":[{"Container":"mkv","Id":")" + id
            + R"("}],"UserData":{"PlaybackPositionTicks":0,"PlayCount":0,"IsFavorite":false,"Played":false},"MediaType":"Video"})";
    }
    json += R"(],"TotalRecordCount":)" + QByteArray::number(films) + "}";
    return json;
}

struct Figures
{
    qsizetype entries = 0;
    double ms = 0;
};

// The records outlive the timing, as the loaders keep them: freeing them is not the mapping's cost.
template <typename Map>
Figures timeOnce(Map &&map)
{
    QElapsedTimer timer;
    timer.start();
    auto records = map();
    Figures figures;
    figures.ms = double(timer.nsecsElapsed()) / 1e6;
    figures.entries = records.size();
    return figures;
}

void report(const char *name, qsizetype bytes, const Figures &figures)
{
    const double mb = double(bytes) / (1024.0 * 1024.0);
    std::printf("%s_input_mb: %.2f\n%s_entries: %lld\n%s_ms: %.2f\n%s_mb_per_s: %.2f\n", name, mb, name,
                (long long)figures.entries, name, figures.ms, name, mb / (figures.ms / 1000.0));
}

}  // namespace

int main()
{
    const QString provider = QStringLiteral("source");

    // Films: the median of a few runs, each over its own copy of the reply.
    const QByteArray films = syntheticFilms(100000);
    std::vector<double> filmTimes;
    Figures filmFigures;
    for (int run = 0; run < 5; ++run) {
        QByteArray body = films;
        body.detach();
        filmFigures = timeOnce([&] { return xtream::vodItemsFromReply(std::move(body), provider); });
        filmTimes.push_back(filmFigures.ms);
    }
    std::sort(filmTimes.begin(), filmTimes.end());
    filmFigures.ms = filmTimes[filmTimes.size() / 2];
    report("xtream_films", films.size(), filmFigures);

    // Emby: the client's item list, then the mapping of each item.
    {
        const QByteArray emby = syntheticEmbyItems(20000);
        IptvProvider source;
        source.id = provider;
        source.kind = ProviderKind::emby;
        source.server = QStringLiteral("http://emby.example:8096");
        source.token = QStringLiteral("token");
        source.userId = QStringLiteral("user");
        const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(source);
        const Figures figures = timeOnce([&] {
            const QList<EmbyItem> items = emby::itemsOf(emby).value_or(QList<EmbyItem>{});
            QList<VodItem> records;
            records.reserve(items.size());
            for (const EmbyItem &item : items)
                records.append(server_mapping::embyToVod(source, client, item));
            return records;
        });
        report("emby_films", emby.size(), figures);
    }

    // Series last and alone, so that the peak it leaves is the reply plus its mapping.
    const double rssBefore = bench::currentRssMb();
    const double peakBefore = bench::peakRssMb();
    QByteArray series = syntheticSeries(450000);
    const qsizetype seriesBytes = series.size();
    const Figures seriesFigures =
        timeOnce([&] { return xtream::seriesItemsFromReply(std::move(series), provider); });
    report("xtream_series", seriesBytes, seriesFigures);
    const double seriesMb = double(seriesBytes) / (1024.0 * 1024.0);
    const double peak = std::max(bench::peakRssMb(), peakBefore);
    bench::print("xtream_series_peak_rss_mb", peak);
    bench::print("xtream_series_peak_over_json_ratio", (peak - rssBefore) / seriesMb);
    return 0;
}
