// The library hub's derivations, as one rebuild does them: the hero's slides, "Recent channels" (20 recent ids
// resolved over a 50,000-channel line-up), "Continue Watching" (30 items), the day's picks, the genre rails,
// the collage posters and the AI inputs, over 24 + 24 recently added titles; with and without a child's
// rating cap. The id-to-channel index is made once per line-up value, so it is timed apart and not per
// rebuild. Target: one rebuild under 16 ms. Prints medians and worst cases.

#include "bench_support.h"

#include "ui/screens/home/hub_derivations.h"

#include <QCoreApplication>

using namespace velmora;

namespace {

constexpr int kChannels = 50'000;
constexpr int kRecent = 20;
constexpr int kTitles = 24;
constexpr int kContinue = 30;
constexpr int kRuns = 200;
constexpr int kIndexRuns = 15;

const QStringList kGenres{"Drama", "Comedy", "Thriller", "Documentary", "Animation", "Crime", "Family", "Horror"};
const QStringList kRatings{"G", "PG", "PG-13", "R", "TV-Y7", "TV-MA"};

IptvProviderPtr library()
{
    auto source = std::make_shared<IptvProvider>();
    source->id = QStringLiteral("emby-1");
    source->kind = ProviderKind::emby;
    return source;
}

struct Inputs
{
    MovieEntries films;
    SeriesEntries series;
    ContinueItems watching;
    QList<Channel> lineup;
    QStringList recents;
};

Inputs makeInputs()
{
    Inputs in;
    const IptvProviderPtr source = library();
    for (int i = 0; i < kTitles; ++i) {
        VodItem film;
        film.id = QStringLiteral("emby-1:vod:%1").arg(i);
        film.title = QStringLiteral("Film number %1").arg(i);
        film.year = QString::number(1990 + i);
        film.ageRating = kRatings[i % kRatings.size()];
        film.genres = {kGenres[i % kGenres.size()], kGenres[(i * 3 + 1) % kGenres.size()], kGenres[(i + 5) % kGenres.size()]};
        film.poster = QStringLiteral("http://127.0.0.1:9/p/%1.jpg").arg(i);
        in.films << MovieEntry{film, source};
        SeriesItem show;
        show.id = QStringLiteral("emby-1:series:%1").arg(i);
        show.title = QStringLiteral("Series number %1").arg(i);
        show.year = QStringLiteral("2010-2014");
        show.ageRating = kRatings[(i + 2) % kRatings.size()];
        show.genres = {kGenres[(i + 2) % kGenres.size()], kGenres[(i * 5) % kGenres.size()]};
        in.series << SeriesEntry{show, source};
    }
    for (int i = 0; i < kContinue; ++i) {
        ContinueItem item;
        item.provider = source;
        item.kind = i % 2 ? ContinueKind::episode : ContinueKind::movie;
        item.title = QStringLiteral("Watching %1").arg(i);
        item.progress = 0.3;
        item.durationMs = 5'400'000;
        item.positionMs = 1'800'000;
        if (item.kind == ContinueKind::movie)
            item.movie = in.films[i % kTitles].item;
        else
            item.series = in.series[(i / 4) % kTitles].item;
        in.watching << item;
    }
    in.lineup.reserve(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        Channel channel;
        channel.id = QStringLiteral("x1:%1").arg(i);
        channel.name = QStringLiteral("Channel %1").arg(i);
        in.lineup << channel;
    }
    for (int i = 0; i < kRecent; ++i)
        in.recents << QStringLiteral("x1:%1").arg((i * 2477) % kChannels);
    return in;
}

// Everything one rebuild of the hub's sections works out; the sizes keep the compiler from dropping it.
qsizetype rebuild(const Inputs &in, const LineupIndex &index, const RatingCap &cap)
{
    qsizetype n = hubHeroSlides(in.watching, in.films, in.series, cap).size();
    n += recentChannels(in.recents, {&index}).size();
    n += onePerSeries(cap.keep(in.watching)).size();
    n += pickedForYou(in.films, in.series, cap, QDate(2026, 12, 16)).size();
    n += genreRails(in.films, in.series, cap).size();
    n += posterUrls(in.films, cap).size() + posterUrls(in.series, cap).size();
    n += tonightInputs(in.watching, in.films, in.series, cap) ? 1 : 0;
    n += latestMoviesBlurb(in.watching, cap.keep(in.films), cap) ? 1 : 0;
    n += cap.keep(in.films).size() + cap.keep(in.series).size();
    return n;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Inputs in = makeInputs();
    LineupIndex index;
    bench::print("hub_lineup_index", bench::timeRuns(kIndexRuns, [&] { index = indexLineup(in.lineup); }));
    qsizetype sink = 0;
    bench::print("hub_rebuild", bench::timeRuns(kRuns, [&] { sink += rebuild(in, index, RatingCap()); }));
    bench::print("hub_rebuild_child_cap",
                 bench::timeRuns(kRuns, [&] { sink += rebuild(in, index, RatingCap(QStringLiteral("PG"))); }));
    bench::print("hub_recent_channels", bench::timeRuns(kRuns, [&] { sink += recentChannels(in.recents, {&index}).size(); }));
    bench::print("hub_rebuild_target_ms", 16LL);
    return sink > 0 ? 0 : 1;
}
