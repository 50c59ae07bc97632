// Times what one key press costs on the search page and in the command palette, over a large household:
// a line-up of 50,000 channels, an Xtream source of 100,000 films and 450,000 series, and 20,000 films of
// the media servers. The search page's query (run 80 ms after typing stops) must stay under 50 ms; the
// palette's title match, which runs on every key press, under 16 ms. Titles are lower-cased once per list,
// when the list arrives, on a worker: while the lists arrive (twice, the second time replacing the first)
// with a query shown, no step of the UI thread may take longer than a frame, 16 ms. The longest event the
// UI thread handled is printed with what it did; BENCH_SEARCH_TRACE=1 lists on stderr every event over 1 ms.
// The same clock is run again while the same keys are made on workers with no page, and then alone: the
// page's stalls read against what the workers and the machine cost the UI thread without it. The keying
// itself, on one thread, is printed beside it: that is what the window would freeze for if it ran on the
// UI thread.

#include "bench_support.h"

#include "ui/screens/palette/palette_actions.h"
#include "ui/screens/search/search_hits.h"
#include "ui/screens/search/search_keying.h"
#include "ui/screens/search/search_results_model.h"

#include "platform/parallel_runs.h"

#include <QEventLoop>
#include <QtConcurrent/QtConcurrentRun>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <cstdio>

using namespace velmora;

namespace {

const QStringList kWords{"news", "sport", "the", "dark", "knight", "city", "ocean", "night", "drama", "kids",
                         "music", "world", "live", "cinema", "planet", "story", "river", "summer", "winter", "house"};

QString title(QRandomGenerator &random, int n)
{
    QString text;
    for (int w = 0; w < 3; ++w)
        text += kWords.at(int(random.bounded(kWords.size()))) + QLatin1Char(' ');
    text[0] = text[0].toUpper();
    return text + QString::number(n);
}

struct Household
{
    QList<Channel> channels;
    QList<VodItem> films;
    QList<SeriesItem> series;
    MovieEntries libraryFilms;
    SeriesEntries librarySeries;
    IptvProviderPtr panel;
    LineUp lineUp;  // the channels as a reader hands them over
};

Household household()
{
    QRandomGenerator random(42);
    Household h;
    auto panel = std::make_shared<IptvProvider>();
    panel->id = QStringLiteral("panel");
    panel->kind = ProviderKind::xtream;
    h.panel = panel;
    auto server = std::make_shared<IptvProvider>();
    server->id = QStringLiteral("emby");
    server->kind = ProviderKind::emby;
    for (int i = 0; i < 50'000; ++i) {
        Channel c;
        c.id = QStringLiteral("panel:%1").arg(i);
        c.name = title(random, i);
        c.group = kWords.at(i % kWords.size()).toUpper() + QStringLiteral(" | HD");
        h.channels.append(c);
    }
    for (int i = 0; i < 100'000; ++i) {
        VodItem f;
        f.title = title(random, i);
        f.year = QStringLiteral("2021");
        h.films.append(f);
    }
    for (int i = 0; i < 450'000; ++i) {
        SeriesItem s;
        s.title = title(random, i);
        h.series.append(s);
    }
    for (int i = 0; i < 20'000; ++i) {
        VodItem f;
        f.title = title(random, i);
        f.ageRating = i % 3 ? QStringLiteral("PG-13") : QStringLiteral("R");
        h.libraryFilms.append({f, server});
        SeriesItem s;
        s.title = title(random, i);
        h.librarySeries.append({s, server});
    }
    std::sort(h.libraryFilms.begin(), h.libraryFilms.end(),
              [](const MovieEntry &a, const MovieEntry &b) { return a.item.title.toLower() < b.item.title.toLower(); });
    return h;
}

template <typename T>
QList<T> deepCopy(const QList<T> &list)
{
    QList<T> copy = list;
    copy.detach();
    return copy;
}

// Lists of their own, so that the search holds the last reference once they are handed over.
Household copyOf(const Household &h)
{
    return {{}, deepCopy(h.films), deepCopy(h.series), deepCopy(h.libraryFilms), deepCopy(h.librarySeries),
            h.panel, LineUp(h.channels)};
}

// The processor time this thread has used: on a loaded machine a long wait between two turns of the event
// loop may be the scheduler's, and this tells the thread's own work apart.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Times every event the UI thread handles, each under the name of what it did: the name the code running
// in it gave (the outermost), else the receiver's class and the event's type.
class TracedApp : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;

    struct Step
    {
        double ms = 0;
        double cpuMs = 0;
        QByteArray name;
    };

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_tracing || m_depth > 0 || QThread::currentThread() != thread())
            return QCoreApplication::notify(receiver, event);
        ++m_depth;
        m_name.clear();
        QElapsedTimer clock;
        clock.start();
        const qint64 cpu = threadCpuNs();
        const bool done = QCoreApplication::notify(receiver, event);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const double cpuMs = double(threadCpuNs() - cpu) / 1e6;
        --m_depth;
        if (ms > m_worst.ms) {
            m_worst = {ms, cpuMs, m_name};
            if (m_worst.name.isEmpty())
                m_worst.name = QByteArray(receiver->metaObject()->className()) + " event "
                    + QByteArray::number(int(event->type()));
        }
        if (m_listing && ms > 1.0)
            std::fprintf(stderr, "step %.2f ms (cpu %.2f): %s\n", ms, cpuMs,
                         m_name.isEmpty() ? receiver->metaObject()->className() : m_name.constData());
        return done;
    }

    void trace(bool on)
    {
        m_tracing = on;
        if (on)
            m_worst = {};
    }
    // Names the event now running, unless a name was given in it already.
    void name(const QByteArray &what)
    {
        if (m_name.isEmpty())
            m_name = what;
    }
    [[nodiscard]] const Step &worst() const { return m_worst; }

private:
    const bool m_listing = qEnvironmentVariableIsSet("BENCH_SEARCH_TRACE");
    bool m_tracing = false;
    int m_depth = 0;
    QByteArray m_name;
    Step m_worst;
};

TracedApp *tracedApp()
{
    return static_cast<TracedApp *>(QCoreApplication::instance());
}

struct Arrival
{
    double worstStepMs = 0;     // the longest the UI thread went without turning its event loop
    double worstStepCpuMs = 0;  // the most processor time the UI thread used between two turns
    double keyedMs = 0;         // from the first list handed over to the last keys in
    TracedApp::Step worstEvent; // the longest event the UI thread handled, and what it did
};

enum class Arriving {
    toPage,         // the page keys the lists and shows the hits
    toWorkersOnly,  // the same keys made on workers at the same times, with no page: the workers' share
    nothing,        // the clock alone: the machine's share
};

// The lists arrive on the UI thread 10 ms apart, then again as new lists, while the page shows a query.
// A timer ticking every millisecond measures the longest the UI thread was away from its event loop. The
// clock runs for at least atLeastMs.
Arrival arrive(const Household &h, const RatingCap &cap, Arriving mode, double atLeastMs = 0)
{
    // Made on a worker, as the readers make them: the heap they come from is a worker's, as in the app.
    std::vector<Household> rounds;
    for (int round = 0; mode != Arriving::nothing && round < 2; ++round)
        rounds.push_back(QtConcurrent::run([&h] { return copyOf(h); }).result());
    std::optional<SearchKeying> page(std::in_place);
    SearchKeying &keying = *page;
    const SearchQuery query = SearchQuery::from(QStringLiteral("news"));
    // What the page does when a list's keys are in: that kind's hits again, then the rows of all of them.
    SearchHits hits;
    SearchResultsModel rows;
    QObject::connect(&keying, &SearchKeying::keyed, [&](SearchKind kind) {
        static const char *const kNames[] = {"channel keys in, hits shown", "film keys in, hits shown",
                                             "series keys in, hits shown"};
        tracedApp()->name(kNames[int(kind)]);
        hits.of(kind) = keying.corpus().collect(query, cap, kind);
        QList<ResultRow> shown;
        const QList<SearchHit> all = hits.shown(SearchFilter::all);
        for (const SearchHit &hit : all)
            shown.append(SearchResultsModel::hitRow(hit, shown.size()));
        rows.setRows(std::move(shown));
    });
    std::vector<std::function<void()>> steps;
    const auto pending = std::make_shared<std::atomic<int>>(0);
    const auto keyAlone = [pending](auto list) {
        ++*pending;
        QThreadPool::globalInstance()->start([pending, list = std::move(list)]() mutable {
            if constexpr (std::is_same_v<decltype(list), LineUp>)
                (void)keyChannels(std::exchange(list, {}));
            else
                (void)keyTitles(std::exchange(list, {}));
            --*pending;
        });
    };
    for (size_t r = 0; mode == Arriving::toWorkersOnly && r < rounds.size(); ++r) {
        Household &round = rounds[r];
        steps.push_back([&] { keyAlone(std::exchange(round.lineUp, {})); });
        steps.push_back([&] { keyAlone(std::exchange(round.films, {})); });
        steps.push_back([&] { keyAlone(std::exchange(round.series, {})); });
        steps.push_back([&] {
            keyAlone(std::exchange(round.libraryFilms, {}));
            keyAlone(std::exchange(round.librarySeries, {}));
        });
    }
    QList<VodItem> films;  // as the page holds them, to give them again with the series
    for (size_t r = 0; mode == Arriving::toPage && r < rounds.size(); ++r) {
        Household &round = rounds[r];
        const QByteArray when = r == 0 ? " arrive" : " arrive again";
        steps.push_back([&, when] {
            tracedApp()->name("channels" + when);
            keying.setChannels(std::exchange(round.lineUp, {}));
        });
        steps.push_back([&, when] {
            tracedApp()->name("own films" + when);
            films = std::exchange(round.films, {});
            keying.setOwnCatalogue(round.panel, films, {});
        });
        steps.push_back([&, when] {
            tracedApp()->name("own series" + when);
            keying.setOwnCatalogue(round.panel, films, std::exchange(round.series, {}));
        });
        steps.push_back([&, when] {
            tracedApp()->name("library" + when);
            keying.setLibrary(std::exchange(round.libraryFilms, {}), std::exchange(round.librarySeries, {}));
        });
    }
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    qint64 worstGap = 0;
    qint64 lastCpu = threadCpuNs();
    qint64 worstCpu = 0;
    size_t next = 0;
    double keyedMs = -1;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        worstGap = std::max(worstGap, now - lastTick);
        worstCpu = std::max(worstCpu, cpu - lastCpu);
        lastCpu = cpu;
        lastTick = now;
        if (next < steps.size() && now >= qint64(next) * 10'000'000)
            steps[next++]();
        if (next == steps.size() && page && !keying.busy() && *pending == 0) {
            keyedMs = double(now) / 1e6;
            // The page is left: the keying goes, with the last hold on the lists it was given.
            tracedApp()->name("page left");
            films = {};
            page.reset();
        }
        tracedApp()->name("clock tick");
        if (!page) {
            // A while longer, for the replaced lists to be freed.
            if (double(now) / 1e6 > std::max(keyedMs + 200, atLeastMs))
                loop.quit();
        }
    });
    tick.start();
    tracedApp()->trace(true);
    loop.exec();
    tracedApp()->trace(false);
    return {double(worstGap) / 1e6, double(worstCpu) / 1e6, keyedMs, tracedApp()->worst()};
}

}  // namespace

int main(int argc, char **argv)
{
    TracedApp app(argc, argv);
    const Household h = household();
    const RatingCap cap(QStringLiteral("PG-13"));

    SearchCorpus corpus;
    const double keying = bench::medianMs(3, [&] {
        SearchCorpus fresh;
        fresh.setChannels(h.channels);
        fresh.setOwnCatalogue(h.panel, h.films, h.series);
        fresh.setLibrary(h.libraryFilms, h.librarySeries);
        corpus = fresh;
    });
    bench::print("search_lists_keyed_ms", keying);
    setParallelRunThreadsForTests(1);
    bench::print("search_lists_keyed_one_thread_ms", bench::medianMs(3, [&] {
        SearchCorpus fresh;
        fresh.setChannels(h.channels);
        fresh.setOwnCatalogue(h.panel, h.films, h.series);
        fresh.setLibrary(h.libraryFilms, h.librarySeries);
    }));
    setParallelRunThreadsForTests(0);
    const Arrival arrival = arrive(h, cap, Arriving::toPage);
    // The same clock on the same thread for as long, with the same keys made on workers but no page, then
    // with nothing at all: the stalls that the workers and the machine's own load make, to read the page's
    // figures against.
    const Arrival workers = arrive(h, cap, Arriving::toWorkersOnly, arrival.keyedMs + 200);
    const Arrival idle = arrive(h, cap, Arriving::nothing, arrival.keyedMs + 200);
    bench::print("search_arrival_ui_stall_worst_ms", arrival.worstStepMs);
    bench::print("search_arrival_ui_stall_cpu_worst_ms", arrival.worstStepCpuMs);
    bench::print("search_arrival_ui_stall_target_ms", 16.0);
    bench::print("search_arrival_ui_worst_step_ms", arrival.worstEvent.ms);
    bench::print("search_arrival_ui_worst_step_cpu_ms", arrival.worstEvent.cpuMs);
    std::printf("search_arrival_ui_worst_step: %s\n", arrival.worstEvent.name.constData());
    bench::print("search_arrival_all_keyed_ms", arrival.keyedMs);
    bench::print("search_workers_only_ui_stall_worst_ms", workers.worstStepMs);
    bench::print("search_workers_only_ui_stall_cpu_worst_ms", workers.worstStepCpuMs);
    bench::print("search_idle_ui_stall_worst_ms", idle.worstStepMs);
    bench::print("search_idle_ui_stall_cpu_worst_ms", idle.worstStepCpuMs);

    // A common word (every kind fills up quickly), two words, a rare text that walks every list to the end.
    std::vector<bench::Timing> queries;
    for (const char *typed : {"news", "dark knight", "river 4999", "zzz no such title"}) {
        const SearchQuery query = SearchQuery::from(QString::fromLatin1(typed));
        queries.push_back(bench::timeRuns(15, [&] { (void)corpus.collect(query, cap); }));
    }
    bench::print("search_query_common", queries[0]);
    bench::print("search_query_two_words", queries[1]);
    bench::print("search_query_rare", queries[2]);
    bench::print("search_query_no_match", queries[3]);
    bench::print("search_query", bench::combined(queries));

    const TitleIndex<MovieEntry> films = indexTitles(h.libraryFilms);
    const TitleIndex<SeriesEntry> series = indexTitles(h.librarySeries);
    // Typing a title that is not there, one key at a time: every press walks both lists.
    std::vector<bench::Timing> presses;
    const QString typing = QStringLiteral("the ocean zzz");
    for (qsizetype n = 2; n <= typing.size(); ++n) {
        const QString query = paletteQuery(typing.left(n));
        presses.push_back(bench::timeRuns(15, [&] {
            (void)filterActions(baseActions(), query);
            (void)matchTitles(films, query, cap);
            (void)matchTitles(series, query, cap);
        }));
    }
    bench::print("palette_key_press", bench::combined(presses));
    return 0;
}
