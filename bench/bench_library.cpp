// The library lists over three media servers of 20,000 films each, a third of the titles on all three (each
// server spelling them its own way in case and trailing blanks): the merged all-films list, the rows
// derived from it and the continue row's local candidates from 2,000 resume positions. Targets: the merge
// under 100 ms, each derived list under 10 ms. The id index is made once per library, beside the merge, and
// shared by the rows that recompute on every resume save. Prints medians and worst cases.

#include "bench_support.h"

#include "data/library/continue_rows.h"
#include "data/library/library_lists.h"

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace velmora;

namespace {

constexpr int kServers = 3;
constexpr int kFilmsPerServer = 20'000;
constexpr int kSharedFilms = kFilmsPerServer / 3;
constexpr int kPositions = 2'000;
constexpr int kRuns = 15;

IptvProviderPtr server(int n)
{
    IptvProvider source;
    source.id = QStringLiteral("server%1").arg(n);
    source.kind = n == 2 ? ProviderKind::plex : ProviderKind::emby;
    return std::make_shared<const IptvProvider>(std::move(source));
}

VodItem film(const IptvProvider &source, int server, int i)
{
    VodItem item;
    item.nativeId = QStringLiteral("%1").arg(i * 7 + server, 32, 16, QChar(u'0'));
    item.id = catalogue_ids::film(source.id, item.nativeId);
    item.providerId = source.id;
    const bool shared = i < kSharedFilms;
    const QString title = shared ? QStringLiteral("The Shared Film Number %1").arg(i)
                                 : QStringLiteral("Film %1 of server %2").arg(i).arg(server);
    item.title = shared && server == 1 ? title.toUpper() + u' ' : title;
    item.year = QString::number(1960 + i % 60);
    item.rating = QStringLiteral("7.%1").arg(i % 10);
    item.poster = QStringLiteral("https://media.example.net/Items/%1/Images/Primary?maxWidth=400").arg(item.nativeId);
    item.plot = QStringLiteral("A quiet drama about a river, a town and the people in between.");
    item.ext = QStringLiteral("mkv");
    item.durationMs = 5'400'000 + i;
    item.addedAtMs = i % 11 == 0 ? std::nullopt : std::optional<qint64>(1'700'000'000'000 + qint64(i) * 60'000);
    item.genres = {QStringLiteral("Drama"), QStringLiteral("Mystery")};
    item.studios = {QStringLiteral("Velmora Pictures")};
    return item;
}

struct Timing
{
    double median = 0;
    double worst = 0;
    double cpuMedian = 0;  // this process's CPU time: less sensitive to a busy machine than the wall clock
};

double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// prepare runs before each timed run, outside the timing.
template<typename Work, typename Prepare>
Timing time(Work &&work, Prepare &&prepare)
{
    std::vector<double> times;
    std::vector<double> cpu;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        QElapsedTimer timer;
        const double cpuStart = cpuMs();
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - cpuStart);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    return {times[times.size() / 2], times.back(), cpu[cpu.size() / 2]};
}

template<typename Work>
Timing time(Work &&work)
{
    return time(std::forward<Work>(work), [] {});
}

void report(const char *name, const Timing &timing)
{
    const QByteArray base(name);
    bench::print((base + "_median_ms").constData(), timing.median);
    bench::print((base + "_worst_ms").constData(), timing.worst);
    bench::print((base + "_cpu_median_ms").constData(), timing.cpuMedian);
}

}  // namespace

int main()
{
    MovieEntries collected;
    collected.reserve(kServers * kFilmsPerServer);
    for (int s = 0; s < kServers; ++s) {
        const IptvProviderPtr source = server(s);
        for (int i = 0; i < kFilmsPerServer; ++i)
            collected.append(MovieEntry{film(*source, s, i), source});
    }
    SeriesEntries seriesLibrary;
    for (int i = 0; i < 3'000; ++i) {
        SeriesItem series;
        series.id = QStringLiteral("server0:series:%1").arg(i);
        series.title = QStringLiteral("Series %1").arg(i);
        seriesLibrary.append(SeriesEntry{series, collected.first().provider});
    }

    // The provider hands its collected entries over to the merge, so each run gets a copy of its own.
    MovieEntries library;
    MovieEntries input;
    const Timing merge = time([&] { library = mergeLibrary(std::move(input)); },
                              [&] {
                                  library.clear();
                                  input = collected;
                                  input.detach();
                              });
    bench::print("library_films", static_cast<long long>(library.size()));
    report("library_merge", merge);

    // Resume positions: films of the library and episodes of its series, some too short or nearly done.
    PlaybackPositions positions;
    for (int i = 0; i < kPositions; ++i) {
        PlaybackPosition position;
        position.positionSeconds = 20 + (i * 37) % 5000;
        position.durationSeconds = i % 5 == 0 ? 0 : 5400;
        position.updatedAtMs = 1'700'000'000'000 + qint64(i) * 997'000 % 86'400'000;
        if (i % 2 == 0) {
            positions.insert(library[(i * 23) % library.size()].item.id, position);
        } else {
            position.seriesKey = seriesLibrary[(i * 13) % seriesLibrary.size()].item.id;
            positions.insert(QStringLiteral("server0:episode:%1").arg(i), position);
        }
    }

    LibraryIndex filmIndex;
    report("library_film_index", time([&] { filmIndex = indexById(library); }, [&] { filmIndex = {}; }));
    const LibraryIndex seriesIndex = indexById(seriesLibrary);

    qsizetype sink = 0;
    report("library_recently_added", time([&] { sink += newestAdded(library).size(); }));
    report("library_recently_watched_films", time([&] { sink += recentlyWatchedFilms(library, filmIndex, positions, 20).size(); }));
    report("library_recently_watched_series",
           time([&] { sink += recentlyWatchedSeries(seriesLibrary, seriesIndex, positions, 20).size(); }));
    report("library_continue_local_candidates", time([&] {
               const QList<ResumeCandidate> candidates = resumeCandidates(positions);
               sink += localFilmRows(candidates, library, filmIndex, {}).size();
               sink += seriesCandidates(candidates, seriesLibrary, seriesIndex, {}).size();
           }));
    bench::print("library_rows_made", static_cast<long long>(sink));
    bench::print("peak_rss_mb", bench::peakRssMb());
    return 0;
}
