/*
 * Checks the search over channels, films and series, from the matching of words to the stored list
 * of recent searches. Most tests fill a SearchCorpus, turn typed text into a SearchQuery and
 * compare the titles that collect() returns for each kind. The same generated titles feed several
 * routes to a result (each title tested alone, keys made in one pass, in parts or on a worker),
 * and all of them must agree in content and order. The worker tests block the global thread pool
 * to look at the state before keys arrive, and must let it go before they wait for them.
 */
#include "test_main.h"
#include "background_jobs.h"
#include "data/library/recent_searches.h"
#include "platform/parallel_runs.h"
#include "platform/store/memory_pref_store.h"
#include "source_builder.h"
#include "ui/screens/search/search_hits.h"
#include "ui/screens/search/search_keying.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

#include <memory>

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// The id is made from the name, so two channels of one name would share an id. Without a group the
// field stays absent, which is not the same as an empty text.
Channel channel(const QString &name, std::optional<QString> group = std::nullopt)
{
    Channel c;
    c.id = QStringLiteral("src:") + name;
    c.providerId = QStringLiteral("src");
    c.name = name;
    c.group = std::move(group);
    return c;
}

// An absent age rating makes an unrated film. The year is fixed because no test here looks at a
// film's year.
VodItem film(const QString &title, std::optional<QString> ageRating = std::nullopt)
{
    VodItem f;
    f.id = QStringLiteral("lib:vod:") + title;
    f.title = title;
    f.ageRating = std::move(ageRating);
    f.year = QStringLiteral("2019");
    return f;
}

// The year is left to the caller, since the second line of a series hit is tested with full, short
// and absent years.
SeriesItem show(const QString &title, std::optional<QString> year)
{
    SeriesItem s;
    s.id = QStringLiteral("lib:series:") + title;
    s.title = title;
    s.year = std::move(year);
    return s;
}

// Plain titles with awkward ones among them: accents, sharp s, a line break, characters outside the basic
// plane, runs of blanks.
QStringList mixedTitles(int plain)
{
    const QStringList special{QStringLiteral("Été à Paris"), QStringLiteral("ÉTÉ INDIEN 1999"),
                              QStringLiteral("Straße der Nacht"), QStringLiteral("Café Noir"),
                              QStringLiteral("Noir, un café river"), QStringLiteral("Line\nBreak"),
                              QStringLiteral("Tokyo 東京 Night"), QStringLiteral("🎬 Film Night"),
                              QStringLiteral("  River   Night  ")};
    QStringList titles;
    for (int i = 0; i < plain; ++i) {
        // Puts an awkward title before each 400th plain one, in turn. With 3000 plain titles that
        // is 8 of them, at positions 0, 401, 802 and so on; the 9 added at the end make 3017
        // titles in all.
        if (i % 400 == 0)
            titles << special.at((i / 400) % special.size());
        // Odd numbers give "Night River 1", even ones "Summer River 2". As each plain title holds
        // "River", that word runs into the cap on hits, while "river 1999" needs one title far
        // down the list.
        titles << QStringLiteral("%1 River %2").arg(i % 2 ? "Night" : "Summer").arg(i);
    }
    // All the awkward titles come once more at the very end, so a scan that stops early for a rare
    // word would miss them.
    return titles << special;
}

// Covers words in both orders, other case, accents, blanks around the text and a repeated word.
// "zzz" and "news" occur in no title, so they must find nothing.
const QStringList kQueries{"river", "river 1999", "1999 river", QStringLiteral("ÉTÉ"), QStringLiteral("été river"),
                           QStringLiteral("straße"), QStringLiteral("noir café"), "line break",
                           QStringLiteral("🎬 night"), QStringLiteral("é"), "  Night  ", "night night", "zzz",
                           "summer 2", "news"};

// Keeps the order of the hits, so comparing two results also compares their ranking. Ids and
// servers are not compared.
QStringList found(const QList<SearchHit> &hits)
{
    QStringList titles;
    for (const SearchHit &hit : hits)
        titles << hit.title;
    return titles;
}

struct Household
{
    QList<Channel> channels;
    MovieEntries films;
    SeriesEntries series;
};

// One set of titles for all three kinds. Series run through it backwards, so a mix-up of films and
// series would show in the order of hits.
Household household(int plain)
{
    const IptvProviderPtr server = sources::m3u("lib", "http://127.0.0.1:9").ptr();
    Household h;
    const QStringList titles = mixedTitles(plain);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        // Each third channel, from the first on, has no group. The others take a title from the
        // opposite end as group, so that many of them can be found by a text that is not in their
        // name.
        h.channels.append(channel(titles.at(i), i % 3 ? std::optional(titles.at(titles.size() - 1 - i)) : std::nullopt));
        h.films.append({film(titles.at(i)), server});
        h.series.append({show(titles.at(titles.size() - 1 - i), std::nullopt), server});
    }
    return h;
}

// Keeps every thread of the pool busy while it lives, so that no background job can end before it goes.
class HeldPool
{
public:
    // The thread count is read once and kept, because the destructor has to release exactly as
    // many permits as jobs were started here. Each job takes one permit and blocks its thread
    // until then.
    HeldPool()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i)
            QThreadPool::globalInstance()->start([release = m_release] { release->acquire(); });
    }
    // Lets the jobs go but does not wait for them to end, so work queued behind them starts some
    // time after this.
    ~HeldPool() { m_release->release(m_threads); }
    // A copy would release the same permits a second time.
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

private:
    // Shared with the jobs: one may still be inside acquire() when the holder is gone, and its own
    // pointer keeps the semaphore alive.
    std::shared_ptr<QSemaphore> m_release = std::make_shared<QSemaphore>();
    int m_threads;
};

// Every query finds the same channels, films and series in both corpora, all kinds at once or one by one.
void compareHits(const SearchCorpus &actual, const SearchCorpus &expected)
{
    // A failing QCOMPARE returns from this helper alone. The test is marked as failed, but its
    // caller carries on after the call.
    for (const QString &typed : kQueries) {
        const SearchQuery query = SearchQuery::from(typed);
        const SearchHits a = actual.collect(query, RatingCap());
        const SearchHits e = expected.collect(query, RatingCap());
        QCOMPARE(found(a.channels), found(e.channels));
        QCOMPARE(found(a.movies), found(e.movies));
        QCOMPARE(found(a.series), found(e.series));
        // Asking for a single kind must give just what that kind has in the full answer, so the
        // cap counts for each kind by itself.
        QCOMPARE(found(actual.collect(query, RatingCap(), SearchKind::channel)), found(e.channels));
        QCOMPARE(found(actual.collect(query, RatingCap(), SearchKind::movie)), found(e.movies));
        QCOMPARE(found(actual.collect(query, RatingCap(), SearchKind::series)), found(e.series));
    }
}

// Reads the kind from the signal's first argument. The index must be in range, which is why the
// tests compare the number of signals first.
SearchKind kindAt(const QSignalSpy &keyed, qsizetype i)
{
    return keyed.at(i).at(0).value<SearchKind>();
}

}  // namespace

class TestSearchHits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each word of the query has to be in the text, in whatever order: "Knight of the Dark"
    // matches "dark knight", "Knight Rider" lacks a word and does not. The queries are in lower
    // case, as SearchQuery makes them.
    void fuzzyMatching_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::addRow("contains") << "BBC News HD" << "news" << true;
        QTest::addRow("words in order") << "The Dark Knight Rises" << "dark knight" << true;
        QTest::addRow("words in any order") << "Knight of the Dark" << "dark knight" << true;
        QTest::addRow("one word missing") << "Knight Rider" << "dark knight" << false;
        QTest::addRow("nothing") << "Weather" << "news" << false;
    }
    void fuzzyMatching()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        QCOMPARE(fuzzy(text, query), matches);
    }

    void queryIsTrimmedAndLowerCased()
    {
        const SearchQuery query = SearchQuery::from(QStringLiteral("  News  "));
        QCOMPARE(query.text, QStringLiteral("news"));
        QVERIFY(SearchQuery::from(QStringLiteral("   ")).isEmpty());
    }

    // Each kind stops after 201 hits; the media servers' titles come after the source's own and share its cap.
    void kindsStopAfter201Hits()
    {
        QList<Channel> channels;
        for (int i = 0; i < 500; ++i)
            channels.append(channel(QStringLiteral("News %1").arg(i)));
        QList<VodItem> own;
        // 150 own films and 100 from the library make 250 candidates. The cap of 201 takes all 150
        // own ones and the first 51 of the library, so the first hit is own and the last is not.
        for (int i = 0; i < 150; ++i)
            own.append(film(QStringLiteral("News film %1").arg(i)));
        MovieEntries library;
        const IptvProviderPtr server = sources::m3u("lib", "http://127.0.0.1:9").ptr();
        for (int i = 0; i < 100; ++i)
            library.append({film(QStringLiteral("News library %1").arg(i)), server});
        SearchCorpus corpus;
        corpus.setChannels(channels);
        corpus.setOwnCatalogue(sources::xtream("src", "http://127.0.0.1:9", "u").ptr(), own, {});
        corpus.setLibrary(library, {});
        const SearchHits hits = corpus.collect(SearchQuery::from(QStringLiteral("news")), RatingCap());
        QCOMPARE(hits.channels.size(), 201);
        QCOMPARE(hits.movies.size(), 201);
        QVERIFY(hits.movies.first().ownCatalogue);
        QVERIFY(!hits.movies.last().ownCatalogue);
        // 201 channels and 201 films; no series were given.
        QCOMPARE(hits.count(SearchFilter::all), 402);
        QCOMPARE(hits.shown(SearchFilter::channels).size(), 201);
    }

    // The titles are scanned as one lower-cased text, a query of several words by its rarest one: the hits
    // are those, in order, that testing each title alone gives.
    void scanFindsWhatEachTitleHolds_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addRow("common word") << "river";
        QTest::addRow("rare word last") << "river 1999";
        QTest::addRow("rare word first") << "1999 river";
        QTest::addRow("accents and case") << QStringLiteral("ÉTÉ");
        QTest::addRow("accented word and a common one") << QStringLiteral("été river");
        QTest::addRow("sharp s") << QStringLiteral("straße");
        QTest::addRow("words apart") << QStringLiteral("noir café");
        QTest::addRow("line break in a title") << "line break";
        QTest::addRow("outside the basic plane") << QStringLiteral("🎬 night");
        QTest::addRow("one accented letter") << QStringLiteral("é");
        QTest::addRow("blanks around") << "  Night  ";
        QTest::addRow("repeated word") << "night night";
        QTest::addRow("no match") << "zzz";
    }
    void scanFindsWhatEachTitleHolds()
    {
        QFETCH(QString, query);
        const QStringList titles = mixedTitles(3000);
        const IptvProviderPtr server = sources::m3u("lib", "http://127.0.0.1:9").ptr();
        MovieEntries library;
        for (const QString &title : titles)
            library.append({film(title), server});
        SearchCorpus corpus;
        corpus.setLibrary(library, {});
        const SearchQuery parsed = SearchQuery::from(query);
        // The reference result, made the slow way with one fuzzy() call a title. The check on size
        // comes before the append, so the list can reach kSearchKindCap + 1, the number at which
        // collect() stops too.
        QStringList expected;
        for (const QString &title : titles)
            if (expected.size() <= kSearchKindCap && fuzzy(title, parsed.text))
                expected << title;
        QCOMPARE(found(corpus.collect(parsed, RatingCap()).movies), expected);
    }

    // Keys made in stretches, on several threads, and joined find exactly what keys made in one pass find.
    void keyingInPartsFindsWhatKeyingWholeFinds_data()
    {
        QTest::addColumn<int>("runSize");
        QTest::addRow("one title a part") << 1;
        QTest::addRow("uneven parts") << 7;
        // The awkward titles lie 401 apart, so with this size each part of the channels and films
        // starts with one of them.
        QTest::addRow("parts cut inside the awkward titles") << 401;
        QTest::addRow("one part") << 1'000'000;
    }
    void keyingInPartsFindsWhatKeyingWholeFinds()
    {
        QFETCH(int, runSize);
        // Fixes the number of threads, so that the work is split alike on machines with few or
        // many cores.
        setParallelRunThreadsForTests(3);
        const Household h = household(3000);
        SearchCorpus whole;
        whole.setChannels(h.channels);
        whole.setLibrary(h.films, h.series);
        SearchCorpus parts;
        parts.setKeyed(keyChannels(h.channels, runSize));
        parts.setKeyed(keyTitles(h.films, runSize));
        parts.setKeyed(keyTitles(h.series, runSize));
        // Set back before the first check: a failed QCOMPARE further down leaves the test at once
        // and would skip it.
        setParallelRunThreadsForTests(0);
        compareHits(parts, whole);
        // No titles at all must give empty keys and not a part of nothing.
        QCOMPARE(KeyText::joined({}).size(), 0);
        QCOMPARE(keyTexts({}, 3).size(), 0);
    }

    // Lists are keyed on a worker and come into the search whole: until then the search holds the lists keyed
    // before, and a list given again before its keys are back replaces the older one's keys.
    void listsAreKeyedOnAWorkerAndArriveWhole()
    {
        const BackgroundJobs jobs;
        // The two households differ in size, so keys of the older list could not pass for those of
        // the newer one.
        const Household first = household(500);
        const Household h = household(3000);
        const SearchQuery river = SearchQuery::from(QStringLiteral("river"));
        SearchKeying keying;
        QSignalSpy keyed(&keying, &SearchKeying::keyed);
        // Kept to show below that the search holds this very list and not a copy of its data.
        const LineUp latest(h.channels);
        {
            // With the pool blocked, the first line-up cannot be keyed before the second is given.
            // The block ends before the wait, which would otherwise run into its timeout.
            HeldPool held;
            keying.setChannels(first.channels);
            keying.setChannels(latest);
            QVERIFY(keying.busy());
            QVERIFY(keying.corpus().channels().isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!keying.busy(), 10'000);
        QVERIFY(keying.corpus().channels().isSharedWith(latest));
        // Two line-ups were given but one signal came: the keys of the replaced list are dropped
        // without notice.
        QCOMPARE(keyed.size(), 1);
        QCOMPARE(kindAt(keyed, 0), SearchKind::channel);
        {
            HeldPool held;
            // An emptied list needs no worker: it is in at once.
            keying.setLibrary(h.films, {});
            QCOMPARE(keyed.size(), 2);
            QCOMPARE(kindAt(keyed, 1), SearchKind::series);
            // The films are not keyed yet: the channels already are, and they are found.
            const SearchHits early = keying.corpus().collect(river, RatingCap());
            QCOMPARE(early.channels.size(), kSearchKindCap + 1);
            QVERIFY(early.movies.isEmpty());
            // The same films again, still waiting for their keys, and now with series. The films
            // must not be keyed twice, while the series need a job of their own.
            keying.setLibrary(h.films, h.series);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!keying.busy(), 10'000);
        QCOMPARE(keyed.size(), 4);
        // Compared as a set, because the two jobs may end in either order.
        QCOMPARE(QSet<SearchKind>({kindAt(keyed, 2), kindAt(keyed, 3)}), QSet<SearchKind>({SearchKind::movie, SearchKind::series}));
        // Both line-ups, the films once although given twice, the series.
        QCOMPARE(BackgroundJobs::names().count(QStringLiteral("search keys")), 4);
        QVERIFY(BackgroundJobs::allOff(QThread::currentThread()));
        SearchCorpus whole;
        whole.setChannels(h.channels);
        whole.setLibrary(h.films, h.series);
        compareHits(keying.corpus(), whole);
        // Emptying takes effect within the call, so no waiting is needed before the checks.
        keying.setLibrary({}, {});
        QVERIFY(!keying.busy());
        QVERIFY(keying.corpus().collect(river, RatingCap()).movies.isEmpty());
    }

    // Channels match by group too and are never held back by a rating; films above the cap are.
    void ratingCapAppliesToTitlesOnly()
    {
        // The first channel matches by name, the second by its group alone.
        SearchCorpus corpus;
        corpus.setChannels({channel(QStringLiteral("Gold One"), QStringLiteral("Movies")),
                            channel(QStringLiteral("Kids TV"), QStringLiteral("gold picks"))});
        const IptvProviderPtr server = sources::m3u("lib", "http://127.0.0.1:9").ptr();
        // Under a cap of PG, R is held back and G passes. A film without a rating passes too.
        corpus.setLibrary({{film(QStringLiteral("Gold Drama"), QStringLiteral("R")), server},
                           {film(QStringLiteral("Gold Cartoon"), QStringLiteral("G")), server},
                           {film(QStringLiteral("Gold Unrated")), server}},
                          {});
        const SearchHits hits = corpus.collect(SearchQuery::from(QStringLiteral("gold")), RatingCap(QStringLiteral("PG")));
        QCOMPARE(hits.channels.size(), 2);
        QCOMPARE(found(hits.movies), (QStringList{"Gold Cartoon", "Gold Unrated"}));
    }

    void hitLines_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("line");
        // The line takes the first four characters of a full date, "2019". "19" is too short to be
        // a year and is left out instead of shown.
        QTest::addRow("full date") << "2019-05-01" << "Series · 2019";
        QTest::addRow("short") << "19" << "Series";
        QTest::addRow("none") << "" << "Series";
    }
    void hitLines()
    {
        QFETCH(QString, year);
        QFETCH(QString, line);
        SearchCorpus corpus;
        // The empty cell is turned into an absent year, so the last row tests a series without a
        // year and not one with an empty text.
        corpus.setLibrary({}, {{show(QStringLiteral("Harbour"), year.isEmpty() ? std::nullopt : std::optional(year)),
                                sources::m3u("lib", "http://127.0.0.1:9").ptr()}});
        const SearchHits hits = corpus.collect(SearchQuery::from(QStringLiteral("harb")), RatingCap());
        QCOMPARE(hits.series.size(), 1);
        QCOMPARE(hitSubtitle(hits.series.first()), line);
        QCOMPARE(hitSubtitle(channelHit(channel(QStringLiteral("A"), QStringLiteral("News")))), QStringLiteral("Channel · News"));
        QCOMPARE(hitSubtitle(channelHit(channel(QStringLiteral("A")))), QStringLiteral("Channel"));
    }

    void smartMatchesScoreAboveAThird()
    {
        // Unit vectors at a known cosine to the query (1, 0).
        const auto at = [](double cosine) { return std::optional<Embedding>(Embedding{cosine, std::sqrt(1 - cosine * cosine)}); };
        // The result holds positions in the given list, best first: 0.9 at 1, then 0.31 at 3. 0.3
        // falls below the limit and 0.31 does not. The entry without a vector is passed over but
        // still counts as a position.
        const QList<qsizetype> best = rankSmartMatches({at(0.3), at(0.9), std::nullopt, at(0.31)}, Embedding{1.0, 0.0});
        QCOMPARE(best, (QList<qsizetype>{1, 3}));
        QCOMPARE(smartText(channel(QStringLiteral("BBC"), QStringLiteral("UK"))), QStringLiteral("BBC (UK)"));
        // A group that is there but empty adds no brackets.
        QCOMPARE(smartText(channel(QStringLiteral("BBC"), QString())), QStringLiteral("BBC"));
    }

    void recentSearchesKeepTenDistinct()
    {
        MemoryPrefStore prefs;
        const QString key = RecentSearches::key(QStringLiteral("src"), QStringLiteral("p_1"));
        // Fixes the form of the stored key; with another form, lists saved earlier would no longer
        // be found.
        QCOMPARE(key, QStringLiteral("search.recents.src.p_1"));
        prefs.setString(key, QStringLiteral("[\"sport\",\"News\"]"));
        // The new text is trimmed and compared without regard to case. It replaces "sport" with
        // its own spelling and moves to the front.
        QCOMPARE(RecentSearches::add(prefs, "src", "p_1", QStringLiteral(" Sport ")), (QStringList{"Sport", "News"}));
        // Two entries and nine more make 11, so q8 pushes out "News". Adding "last" then pushes
        // out "Sport" and leaves "last" and q8 down to q0, which is ten.
        for (int i = 0; i < 9; ++i)
            RecentSearches::add(prefs, "src", "p_1", QStringLiteral("q%1").arg(i));
        const QStringList eleven = RecentSearches::add(prefs, "src", "p_1", QStringLiteral("last"));
        QCOMPARE(eleven.size(), 10);
        QCOMPARE(eleven.first(), QStringLiteral("last"));
        QVERIFY(!eleven.contains(QStringLiteral("News")));
        QCOMPARE(RecentSearches::load(prefs, "src", "p_1"), eleven);
        // A blank search stores nothing and gives back the list as it was.
        QCOMPARE(RecentSearches::add(prefs, "src", "p_1", QStringLiteral("   ")), eleven);
        QVERIFY(RecentSearches::load(prefs, "src", "default").isEmpty());
        RecentSearches::clear(prefs, "src", "p_1");
        // Clearing removes the key itself and does not leave an empty list behind.
        QVERIFY(!prefs.contains(key));
    }

    void unreadableRecentsReadAsNoneAndAreReplaced_data()
    {
        QTest::addColumn<QString>("stored");
        // Three ways to be unreadable: no text at all, an array that breaks off, and valid JSON
        // that is an object instead of a list.
        QTest::addRow("empty") << "";
        QTest::addRow("bad JSON") << "[\"a\",";
        QTest::addRow("not a list") << "{\"a\":1}";
    }
    void unreadableRecentsReadAsNoneAndAreReplaced()
    {
        QFETCH(QString, stored);
        MemoryPrefStore prefs;
        prefs.setString(RecentSearches::key("src", "default"), stored);
        QVERIFY(RecentSearches::load(prefs, "src", "default").isEmpty());
        // Adding starts from an empty list, so the unreadable text is overwritten and the new
        // search is not lost.
        QCOMPARE(RecentSearches::add(prefs, "src", "default", QStringLiteral("news")), QStringList{"news"});
    }
};

VELMORA_TEST_GUILESS_MAIN(TestSearchHits)
#include "tst_search_hits.moc"
