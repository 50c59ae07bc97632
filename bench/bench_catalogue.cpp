// Maps synthetic catalogue replies into records and prints their figures (medians and worst runs): an Xtream
// get_vod_streams reply of 100,000 films (about 30 MB), a get_series reply of 450,000 series (about 270 MB),
// and Emby and Plex replies of 20,000 films each. The Xtream and Emby films are timed beside a plain simdjson
// on-demand loop on one thread that builds the same records from the same padded bytes (the peer,
// catalogue_peer.cpp, whose records are checked to be ours), and, as a second line, beside Qt's JSON parse of
// the same bytes, which builds none; Plex beside Qt's parse. Big lists are read on several threads
// (xtream_reader_threads): the readers are also timed on one. The series' peak memory is taken in a process of
// its own. Targets: the films under 150 ms and at most 1.2x the peer; Emby at most 1.2x the peer; the series
// under 1.5 s and under 2x the JSON at peak; the last line says whether all are met. Each reply is taken over
// by the mapping, as the loaders do. Each reader's first load in a fresh process ("_cold_ms") is printed
// beside the warm medians; the series' cold load is the one measured with its peak.

#include "bench_support.h"
#include "catalogue_peer.h"

#include "data/catalogue/server_records.h"
#include "data/catalogue/xtream_catalogue.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/servers/plex_client.h"
#include "platform/json_kernel.h"
#include "platform/parallel_runs.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <optional>

extern char **environ;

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

QByteArray syntheticPlexItems(int films)
{
    QByteArray json;
    json.reserve(qsizetype(films) * 900);
    json += R"({"MediaContainer":{"size":)" + QByteArray::number(films) + R"(,"Metadata":[)";
    for (int i = 0; i < films; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        if (i > 0)
            json += ',';
        json += R"({"ratingKey":")" + n + R"(","key":"\/library\/metadata\/)" + n + R"(","type":"movie","title":"Film )" + n
            + R"(","contentRating":"PG-13","summary":"A quiet drama about a river, a town and the people in between.")"
            + R"(,"rating":6.0,"audienceRating":7.1,"year":2021,"tagline":"Some roads lead home.","thumb":"\/library\/metadata\/)"
            + n + R"(\/thumb\/1700000000","duration":6540000,"addedAt":1700000000,"updatedAt":1700000001,"studio":"Velmora Pictures")"
            + R"(,"Genre":[{"tag":"Drama"},{"tag":"Mystery"}],"Role":[)";
        for (int p = 0; p < 5; ++p)
            json += (p ? "," : "") + QByteArray(R"({"tag":"Person )") + QByteArray::number(p)
                + R"(","role":"Role","thumb":"https:\/\/metadata-static.plex.tv\/people\/)" + QByteArray::number(p) + R"(.jpg"})";
        json += R"(],"Media":[{"id":)" + n + R"(,"duration":6540000,"container":"mkv","Part":[{"key":"\/library\/parts\/)" + n
            + R"(\/file.mkv"}]}]})";
    }
    json += "]}}";
    return json;
}

struct Timing
{
    double median = 0;
    double worst = 0;
    qsizetype entries = 0;
};

// A copy of the reply with simdjson's padding after it, as the HTTP client's replies have room to grow.
QByteArray paddedCopy(const QByteArray &reply)
{
    QByteArray body;
    body.reserve(reply.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    body.append(reply);
    return body;
}

// Runs map over a fresh padded copy of the reply each time, made before the clock starts, as the loaders
// hand theirs over. The records outlive the clock: freeing them is not the reading's cost.
template <typename Map>
Timing timeRuns(int runs, const QByteArray &reply, Map &&map)
{
    std::vector<double> times;
    Timing timing;
    for (int run = 0; run < runs; ++run) {
        QByteArray body = paddedCopy(reply);
        QElapsedTimer timer;
        timer.start();
        const auto records = map(std::move(body));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        timing.entries = qsizetype(records.size());
    }
    std::sort(times.begin(), times.end());
    timing.median = times[times.size() / 2];
    timing.worst = times.back();
    return timing;
}

void report(const char *name, qsizetype bytes, const Timing &timing)
{
    const double mb = double(bytes) / (1024.0 * 1024.0);
    std::printf("%s_input_mb: %.2f\n%s_entries: %lld\n%s_median_ms: %.2f\n%s_worst_ms: %.2f\n%s_mb_per_s: %.2f\n",
                name, mb, name, (long long)timing.entries, name, timing.median, name, timing.worst, name,
                mb / (timing.median / 1000.0));
}

IptvProvider serverSource(ProviderKind kind, const QString &id)
{
    IptvProvider source;
    source.id = id;
    source.kind = kind;
    source.server = QStringLiteral("http://server.example:8096");
    source.token = QStringLiteral("token");
    source.userId = QStringLiteral("user");
    return source;
}

// The series list alone in a fresh process, so that its peak is the reply and its mapping, not the heap
// that earlier runs left behind.
int seriesPeak(const QString &provider)
{
    const double rssBefore = bench::startPeak();
    QByteArray series = syntheticSeries(450000);
    const qsizetype bytes = series.size();
    bench::print("xtream_series_rss_with_json_mb", bench::currentRssMb() - rssBefore);
    QElapsedTimer timer;
    timer.start();
    const QList<SeriesItem> records = xtream::seriesItemsFromReply(std::move(series), provider);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double jsonMb = double(bytes) / (1024.0 * 1024.0);
    bench::print("xtream_series_cold_ms", ms);
    bench::print("xtream_series_entries", (long long)records.size());
    bench::print("xtream_series_rss_after_mb", bench::currentRssMb() - rssBefore);
    const double peak = bench::peakRssMb();
    bench::print("xtream_series_peak_rss_mb", peak);
    bench::print("xtream_series_peak_over_json_ratio", (peak - rssBefore) / jsonMb);
    return 0;
}

// The first read of a reader in a fresh process: what the first list after start costs, with pages, the
// parser and the threads still cold. The reply is made before the clock starts.
int coldLoad(const char *reader, const QString &provider)
{
    QElapsedTimer timer;
    qsizetype entries = 0;
    double ms = 0;
    const auto run = [&](const QByteArray &reply, auto map) {
        QByteArray body = paddedCopy(reply);
        timer.start();
        entries = qsizetype(map(std::move(body)).size());
        ms = double(timer.nsecsElapsed()) / 1e6;
    };
    const EmbyJellyfinClient emby = EmbyJellyfinClient::fromProvider(serverSource(ProviderKind::emby, provider));
    const server_records::EmbyListContext embyContext{provider, emby.imageUrls()};
    if (std::strcmp(reader, "xtream_films") == 0) {
        run(syntheticFilms(100000), [&](QByteArray body) { return xtream::vodItemsFromReply(std::move(body), provider); });
    } else if (std::strcmp(reader, "xtream_films_simdjson_loop") == 0) {
        run(syntheticFilms(100000), [&](const QByteArray &body) { return catalogue_peer::xtreamFilms(body, provider); });
    } else if (std::strcmp(reader, "emby_films") == 0) {
        run(syntheticEmbyItems(20000),
            [&](QByteArray body) { return server_records::embyFilms(std::move(body), embyContext); });
    } else if (std::strcmp(reader, "emby_films_simdjson_loop") == 0) {
        run(syntheticEmbyItems(20000), [&](const QByteArray &body) { return catalogue_peer::embyFilms(body, embyContext); });
    } else if (std::strcmp(reader, "plex_films") == 0) {
        const PlexClient client = PlexClient::fromProvider(serverSource(ProviderKind::plex, provider));
        const server_records::PlexListContext context{provider, client.imageUrls()};
        run(syntheticPlexItems(20000), [&](QByteArray body) { return server_records::plexFilms(std::move(body), context); });
    } else {
        return 2;
    }
    std::printf("%s_cold_ms: %.2f\n%s_cold_entries: %lld\n", reader, ms, reader, (long long)entries);
    return 0;
}

// Runs this program again with mode and passes its output on; the child's "name: value" lines are kept.
std::optional<QHash<QByteArray, double>> runInOwnProcess(const char *self, const char *mode, const char *what = nullptr)
{
    std::fflush(stdout);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char *const args[] = {const_cast<char *>(self), const_cast<char *>(mode), const_cast<char *>(what), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    QByteArray output;
    char chunk[4096];
    for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        output.append(chunk, got);
    close(pipeEnds[0]);
    std::fwrite(output.constData(), 1, std::size_t(output.size()), stdout);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    QHash<QByteArray, double> values;
    for (const QByteArray &line : output.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            values.insert(line.left(colon), line.mid(colon + 1).trimmed().toDouble());
    }
    return values;
}

}  // namespace

int main(int argc, char **argv)
{
    const QString provider = QStringLiteral("source");
    if (argc > 1 && std::strcmp(argv[1], "--series-peak") == 0)
        return seriesPeak(provider);
    if (argc > 2 && std::strcmp(argv[1], "--cold") == 0)
        return coldLoad(argv[2], provider);

    const xtream::JsonKernels kernels = xtream::jsonKernels();
    std::printf("simdjson_active_implementation: %s\n", simdjson::get_active_implementation()->name().c_str());
    std::printf("simdjson_index_kernel: %s\n", qPrintable(kernels.index));
    std::printf("simdjson_ondemand_kernel: %s\n", qPrintable(kernels.values));
    std::printf("simdjson_ondemand_kernels_built: %s\n",
                json_kernel::built(json_kernel::Kernel::icelake) ? "portable haswell icelake" : "portable");
    // The runs of a big list are read on this many threads at once (the cores this process may use).
    bench::print("xtream_reader_threads", (long long)parallelRunThreads(std::numeric_limits<int>::max()));

    const QByteArray films = syntheticFilms(100000);
    // The peer first: a plain one-thread simdjson loop into the same records. Its records must be ours.
    {
        const QList<VodItem> ours = xtream::vodItemsFromReply(paddedCopy(films), provider);
        const QList<VodItem> peer = catalogue_peer::xtreamFilms(paddedCopy(films), provider);
        if (ours != peer) {
            std::printf("xtream_films_simdjson_loop: records differ from the reader's\n");
            return 1;
        }
    }
    const Timing filmPeer = timeRuns(7, films, [&](const QByteArray &body) {
        return catalogue_peer::xtreamFilms(body, provider);
    });
    report("xtream_films_simdjson_loop", films.size(), filmPeer);
    // The peer's reading alone, without its records: what of the peer's time is simdjson's.
    {
        std::vector<double> times;
        qsizetype entries = 0;
        for (int run = 0; run < 7; ++run) {
            const QByteArray body = paddedCopy(films);
            QElapsedTimer timer;
            timer.start();
            entries = catalogue_peer::xtreamFilmsScan(body);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(times.begin(), times.end());
        bench::print("xtream_films_simdjson_scan_entries", (long long)entries);
        bench::print("xtream_films_simdjson_scan_median_ms", times[times.size() / 2]);
    }
    const Timing filmTiming = timeRuns(7, films, [&](QByteArray body) {
        return xtream::vodItemsFromReply(std::move(body), provider);
    });
    report("xtream_films", films.size(), filmTiming);
    const double filmRatio = filmTiming.median / filmPeer.median;
    bench::print("xtream_films_over_simdjson_loop_ratio", filmRatio);
    // The reader on one thread: on a loaded machine the threads above get more of it than one thread would.
    setParallelRunThreadsForTests(1);
    const Timing filmOneThread = timeRuns(7, films, [&](QByteArray body) {
        return xtream::vodItemsFromReply(std::move(body), provider);
    });
    setParallelRunThreadsForTests(0);
    report("xtream_films_one_thread", films.size(), filmOneThread);
    bench::print("xtream_films_one_thread_over_simdjson_loop_ratio", filmOneThread.median / filmPeer.median);
    {
        const Timing qt = timeRuns(7, films, [](QByteArray body) { return QJsonDocument::fromJson(body).array(); });
        report("xtream_films_qjsondocument_parse", films.size(), qt);
        bench::print("xtream_films_over_qjsondocument_ratio", filmTiming.median / qt.median);
    }

    const QByteArray series = syntheticSeries(450000);
    const Timing seriesTiming = timeRuns(3, series, [&](QByteArray body) {
        return xtream::seriesItemsFromReply(std::move(body), provider);
    });
    report("xtream_series", series.size(), seriesTiming);
    double embyRatio = 0;

    // Emby: the records read from the reply beside the same plain simdjson loop building them, and as a second
    // line Qt's JSON parse of the same bytes alone, which builds no records.
    {
        const QByteArray emby = syntheticEmbyItems(20000);
        const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(serverSource(ProviderKind::emby, provider));
        const server_records::EmbyListContext context{provider, client.imageUrls()};
        if (server_records::embyFilms(paddedCopy(emby), context) != catalogue_peer::embyFilms(paddedCopy(emby), context)) {
            std::printf("emby_films_simdjson_loop: records differ from the reader's\n");
            return 1;
        }
        const Timing peer =
            timeRuns(7, emby, [&](const QByteArray &body) { return catalogue_peer::embyFilms(body, context); });
        report("emby_films_simdjson_loop", emby.size(), peer);
        const Timing ours = timeRuns(7, emby, [&](QByteArray body) { return server_records::embyFilms(std::move(body), context); });
        report("emby_films", emby.size(), ours);
        embyRatio = ours.median / peer.median;
        bench::print("emby_films_over_simdjson_loop_ratio", embyRatio);
        setParallelRunThreadsForTests(1);
        const Timing oneThread =
            timeRuns(7, emby, [&](QByteArray body) { return server_records::embyFilms(std::move(body), context); });
        setParallelRunThreadsForTests(0);
        report("emby_films_one_thread", emby.size(), oneThread);
        bench::print("emby_films_one_thread_over_simdjson_loop_ratio", oneThread.median / peer.median);
        const Timing qt = timeRuns(7, emby, [](QByteArray body) {
            return QJsonDocument::fromJson(body).object().value(QLatin1String("Items")).toArray();
        });
        report("emby_qjsondocument_parse", emby.size(), qt);
        bench::print("emby_films_over_qjsondocument_ratio", ours.median / qt.median);
    }

    {
        const QByteArray plex = syntheticPlexItems(20000);
        const PlexClient client = PlexClient::fromProvider(serverSource(ProviderKind::plex, provider));
        const server_records::PlexListContext context{provider, client.imageUrls()};
        const Timing ours = timeRuns(7, plex, [&](QByteArray body) { return server_records::plexFilms(std::move(body), context); });
        const Timing peer = timeRuns(7, plex, [](QByteArray body) {
            return QJsonDocument::fromJson(body).object().value(QLatin1String("MediaContainer")).toObject();
        });
        report("plex_films", plex.size(), ours);
        report("plex_qjsondocument_parse", plex.size(), peer);
        bench::print("plex_films_over_qjsondocument_ratio", ours.median / peer.median);
    }

    // Each reader's first load in a process of its own, beside the warm medians above.
    for (const char *reader :
         {"xtream_films", "xtream_films_simdjson_loop", "emby_films", "emby_films_simdjson_loop", "plex_films"}) {
        if (!runInOwnProcess(argv[0], "--cold", reader))
            return 1;
    }
    const std::optional<QHash<QByteArray, double>> peak = runInOwnProcess(argv[0], "--series-peak");
    if (!peak)
        return 1;
    const double peakRatio = peak->value("xtream_series_peak_over_json_ratio", 99);
    const bool met = filmTiming.median < 150 && filmRatio <= 1.2 && seriesTiming.median < 1500 && peakRatio < 2
                     && embyRatio <= 1.2;
    std::printf("targets: %s\n", met ? "met" : "missed");
    return 0;
}
