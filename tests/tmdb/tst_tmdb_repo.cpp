/*
 * Checks how TmdbRepo turns titles into searches, what it caches and for how long, when it saves,
 * and how it behaves on failures. Each test makes a TmdbFixture, whose fake server, preference
 * store and manual clock outlive the repositories made from it. Destroying a repository and making
 * another on the same store therefore plays a restart of the app. With the default save delay of
 * an hour, the cache reaches the store when the repository is destroyed, so tests end its scope
 * before they read stored().
 */
#include "test_main.h"
#include "container_builder.h"
#include "data/store/pref_keys.h"
#include "data/tmdb/tmdb_repo.h"
#include "fake_tmdb_server.h"
#include "json_key_orders.h"
#include "platform/net/http_client.h"
#include "task_wait.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// A preference store that counts its writes.
class CountingPrefStore final : public PrefStore
{
public:
    // Counts calls of write, also those that store an unchanged value; erase is not counted.
    int writes = 0;

protected:
    std::optional<QVariant> read(const QString &key) const override
    {
        // Looks for the key itself, so a stored but invalid QVariant stays distinct from a missing
        // key, which gives nullopt.
        const auto it = m_values.constFind(key);
        return it == m_values.constEnd() ? std::nullopt : std::optional<QVariant>(*it);
    }
    void write(const QString &key, const QVariant &value) override
    {
        ++writes;
        m_values.insert(key, value);
    }
    void erase(const QString &key) override { m_values.remove(key); }
    QStringList allKeys() const override { return m_values.keys(); }

private:
    QHash<QString, QVariant> m_values;
};

// http stands before tmdb because members are built in the order they are declared and tmdb is
// built from it. The store and the clock are shared with each repository, which is how a later one
// sees what an earlier one saved. A test that wants another saveDelay sets it before it calls
// repo().
struct TmdbFixture
{
    FakeServer http;
    FakeTmdbService tmdb{http};
    std::shared_ptr<CountingPrefStore> prefs = std::make_shared<CountingPrefStore>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Saves wait for the repository's end unless a test asks for the timer.
    TmdbTimings timings{.connect = 2s, .receive = 300ms, .saveDelay = 1h};

    [[nodiscard]] TmdbServiceConfig config(const QString &key = FakeTmdbService::kKey) const
    {
        // One fake server stands behind both addresses: searches arrive under /3/, and image URLs
        // start with the same address followed by /t/p/.
        return {tmdb.url(), tmdb.url(), key};
    }
    [[nodiscard]] std::shared_ptr<TmdbRepo> repo(const QString &key = FakeTmdbService::kKey) const
    {
        return std::make_shared<TmdbRepo>(config(key), prefs, clock, timings);
    }
    [[nodiscard]] QJsonObject stored() const
    {
        // An absent cache, or one that is no JSON object, reads as an empty object, so a check
        // that a key is missing also holds when nothing was saved at all.
        return prefs->getJson(prefkeys::tmdbCache.text(), JsonShape::Object).value_or(QJsonDocument()).object();
    }
    void store(const QJsonObject &cache) { prefs->setJson(prefkeys::tmdbCache.text(), cache); }
};

// For calls that must not throw: an exception or a time-out ends the whole test process through
// qFatal. A test that expects nullopt or an empty list after a server failure thus also shows that
// the repository kept the failure to itself.
template<typename T>
T run(QCoro::Task<T> task)
{
    auto r = runTask(std::move(task));
    if (!r.ok())
        qFatal("task failed: %s", qPrintable(r.message()));
    if constexpr (!std::is_void_v<T>)
        return r.value();
}

std::optional<TmdbResult> lookUp(TmdbRepo &repo, const QString &title, std::optional<QString> year = {},
                                 TmdbKind kind = TmdbKind::movie)
{
    return run(repo.lookup(kind, title, std::move(year)));
}

// The stored form of a title that was not found: a flag and the time in milliseconds from which
// its seven days count.
QJsonObject missAt(qint64 at)
{
    return {{QStringLiteral("miss"), true}, {QStringLiteral("at"), at}};
}

}  // namespace

class TestTmdbRepo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titlesAreNormalisedIntoTheQueryAndTheCacheKey_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("yearParameter");
        QTest::addColumn<QString>("cacheKey");
        // Traced: the parts in parentheses and brackets go, the rest is lower-cased to "the
        // matrix", and " 1999 " is trimmed. The cache key joins kind, query and year with bars.
        QTest::addRow("brackets, parentheses and a padded year")
            << "The Matrix (1999) [4K]" << " 1999 " << int(TmdbKind::movie) << "the matrix" << "primary_release_year"
            << "movie|the matrix|1999";
        // The é is outside a to z and becomes a blank, so the word splits into "am lie". Without a
        // year the key still ends with its bar, which keeps it apart from the keys with a year.
        QTest::addRow("an accented letter becomes a blank")
            << QStringLiteral("Amélie") << QString() << int(TmdbKind::movie) << "am lie" << QString() << "movie|am lie|";
        QTest::addRow("a quality word goes") << "Show HD" << QString() << int(TmdbKind::tv) << "show" << QString()
                                             << "tv|show|";
        // HD is dropped as a word of its own, not as the start of HDTV. A series also sends its
        // year under another parameter name than a film.
        QTest::addRow("a longer word stays") << "HDTV News" << "2020" << int(TmdbKind::tv) << "hdtv news"
                                             << "first_air_date_year" << "tv|hdtv news|2020";
        // The é turns into a blank before HD, and the quality words and the parenthesis go too,
        // which leaves "caf" without trailing blanks.
        QTest::addRow("a quality word beside an accent goes")
            << QStringLiteral("Café HD x265 (Director's Cut)") << QString() << int(TmdbKind::movie) << "caf" << QString()
            << "movie|caf|";
        QTest::addRow("punctuation and runs of blanks")
            << "  Mission:   Impossible - Fallout  " << QString() << int(TmdbKind::movie) << "mission impossible fallout"
            << QString() << "movie|mission impossible fallout|";
    }
    void titlesAreNormalisedIntoTheQueryAndTheCacheKey()
    {
        QFETCH(QString, title);
        QFETCH(QString, year);
        QFETCH(int, kind);
        QFETCH(QString, query);
        QFETCH(QString, yearParameter);
        QFETCH(QString, cacheKey);
        TmdbFixture f;
        {
            // A null year in the data row becomes nullopt, so the rows without a year test a
            // look-up that was given none.
            auto repo = f.repo();
            (void)lookUp(*repo, title, year.isNull() ? std::nullopt : std::optional<QString>(year), TmdbKind(kind));
        }
        QCOMPARE(f.tmdb.searches(), 1);
        const CapturedRequest request = f.http.last();
        QCOMPARE(request.path, kind == int(TmdbKind::movie) ? QStringLiteral("/3/search/movie")
                                                           : QStringLiteral("/3/search/tv"));
        QCOMPARE(request.queryValue(QStringLiteral("query")), query);
        QCOMPARE(request.queryValue(QStringLiteral("api_key")), FakeTmdbService::kKey);
        QCOMPARE(request.queryValue(QStringLiteral("include_adult")), QStringLiteral("false"));
        QCOMPARE(request.queryValue(QStringLiteral("language")), QStringLiteral("en-US"));
        const QStringList keys = request.queryKeys();
        // Without a year neither parameter may appear in the request, not even with an empty
        // value.
        QCOMPARE(keys.contains(QStringLiteral("primary_release_year")) || keys.contains(QStringLiteral("first_air_date_year")),
                 !yearParameter.isEmpty());
        if (!yearParameter.isEmpty())
            QCOMPARE(request.queryValue(yearParameter), year.trimmed());
        // Comparing the whole key list shows that the look-up left one entry and that no second
        // spelling of the title was stored beside it.
        QCOMPARE(f.stored().keys(), QStringList{cacheKey});
    }

    void aFoundTitleGivesItsFieldsAndImageUrls()
    {
        TmdbFixture f;
        const qint64 id = f.tmdb.addMovie(QStringLiteral("The Matrix"), 1999);
        const qint64 show = f.tmdb.addShow(QStringLiteral("Northern Lights"), 2019);
        // Both fields are null in the reply, which has to give absent values below and not a
        // failure, unlike a vote sent as text.
        f.tmdb.setFields(show, {{QStringLiteral("vote_average"), QJsonValue::Null}, {QStringLiteral("backdrop_path"), QJsonValue::Null}});
        auto repo = f.repo();
        const std::optional<TmdbResult> film = lookUp(*repo, QStringLiteral("The Matrix (1999) [4K]"), QStringLiteral(" 1999 "));
        QVERIFY(film);
        QCOMPARE(film->id, id);
        QCOMPARE(film->date, QStringLiteral("1999-06-01"));
        QCOMPARE(film->vote, 7.4);
        QCOMPARE(film->posterUrl(), f.tmdb.url() + QStringLiteral("/t/p/w500/poster-%1.png").arg(id));
        QCOMPARE(film->backdropUrl(), f.tmdb.url() + QStringLiteral("/t/p/w1280/backdrop-%1.png").arg(id));
        // Fetches the poster with a client of its own, so the URL is shown to be one that can be
        // loaded and not just the expected text.
        const HttpClient http;
        auto poster = runTask(http.get(*film->posterUrl()));
        QVERIFY2(poster.ok(), qPrintable(poster.message()));

        // A series has no release date: its first air date stands in.
        const std::optional<TmdbResult> series = lookUp(*repo, QStringLiteral("Northern Lights"), {}, TmdbKind::tv);
        QVERIFY(series);
        QCOMPARE(series->date, QStringLiteral("2019-09-15"));
        QCOMPARE(series->vote, std::nullopt);
        QCOMPARE(series->backdropUrl(), std::nullopt);

        // Both come back from the stored cache after a restart, without a request.
        repo.reset();
        f.http.clearRequests();
        auto again = f.repo();
        QCOMPARE(lookUp(*again, QStringLiteral("the matrix"), QStringLiteral("1999")), film);
        QCOMPARE(lookUp(*again, QStringLiteral("Northern Lights"), {}, TmdbKind::tv), series);
        QCOMPARE(f.tmdb.searches(), 0);
    }

    void cachedKeysAskOnce()
    {
        TmdbFixture f;
        f.tmdb.addShow(QStringLiteral("Show"), 2020);
        auto repo = f.repo();
        // "Show HD" and "show" both come down to the key tv|show|, so the second look-up has to
        // find the first one's result.
        const auto first = lookUp(*repo, QStringLiteral("Show HD"), {}, TmdbKind::tv);
        QVERIFY(first);
        QCOMPARE(lookUp(*repo, QStringLiteral("show"), {}, TmdbKind::tv), first);
        // A title nobody has is a miss, answered from the cache the second time too.
        QCOMPARE(lookUp(*repo, QStringLiteral("Nothing Like It"), {}), std::nullopt);
        QCOMPARE(lookUp(*repo, QStringLiteral("nothing like it"), {}), std::nullopt);
        // One search for the show and one for the unknown title; the two repeats add none.
        QCOMPARE(f.tmdb.searches(), 2);
        repo.reset();
        QCOMPARE(f.stored().value(QStringLiteral("movie|nothing like it|")).toObject(), missAt(f.clock->nowMs()));
    }

    void titlesWithoutLatinLettersAskNothing()
    {
        TmdbFixture f;
        {
            auto repo = f.repo();
            // Both titles leave an empty query: the first has no letter from a to z, and the
            // second consists of a bracket and a parenthesis. Such a title is not even kept as a
            // miss, so the store stays without a cache entry at the end.
            QCOMPARE(lookUp(*repo, QStringLiteral("Брат")), std::nullopt);
            QCOMPARE(lookUp(*repo, QStringLiteral("[4K] (2000)")), std::nullopt);
        }
        QCOMPARE(f.tmdb.searches(), 0);
        QVERIFY(!f.prefs->contains(prefkeys::tmdbCache.text()));
    }

    void withoutAKeyNothingIsAskedOrCached()
    {
        TmdbFixture f;
        const qint64 id = f.tmdb.addMovie(QStringLiteral("Heat"), 1995);
        // The film is listed as similar to itself, so the empty list below comes from the missing
        // key and not from a film without similar titles.
        f.tmdb.setSimilar(id, {id});
        {
            auto repo = f.repo(QString());
            QCOMPARE(lookUp(*repo, QStringLiteral("Heat")), std::nullopt);
            run(repo->prefetch({{QStringLiteral("Heat"), {}, TmdbKind::movie}}));
            QVERIFY(run(repo->similarTitles(id)).isEmpty());
        }
        // Looks at all requests and not at searches(), because similarTitles asks another path
        // than a search does.
        QVERIFY(f.http.requests().isEmpty());
        QVERIFY(!f.prefs->contains(prefkeys::tmdbCache.text()));
        // A key given later finds the title.
        auto keyed = f.repo();
        // If the run without a key had stored a miss, this look-up would be answered with it for
        // seven days.
        QVERIFY(lookUp(*keyed, QStringLiteral("Heat")));
    }

    void failedLookUpsAreMissesForThisRunOnly_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::addColumn<int>("status");
        // The status is unused in this row, since hang picks a reply that does not come; the
        // fixture's receive limit of 300 ms ends the wait.
        QTest::addRow("time-out") << true << 0;
        QTest::addRow("server error") << false << 503;
        QTest::addRow("refused key") << false << 401;
    }
    void failedLookUpsAreMissesForThisRunOnly()
    {
        QFETCH(bool, hang);
        QFETCH(int, status);
        TmdbFixture f;
        f.tmdb.addMovie(QStringLiteral("Heat"), 1995);
        f.http.on("GET", QStringLiteral("/3/search/movie"), hang ? FakeReply::hang() : FakeReply::withStatus(status));
        {
            auto repo = f.repo();
            QCOMPARE(lookUp(*repo, QStringLiteral("Heat")), std::nullopt);
            QCOMPARE(f.tmdb.searches(), 1);
            // The failure is remembered in memory, so a title that failed is not asked for again
            // by the same repository: the count stays at 1.
            QCOMPARE(lookUp(*repo, QStringLiteral("Heat")), std::nullopt);
            QCOMPARE(f.tmdb.searches(), 1);
        }
        // Read after the repository's end has had its chance to save. A stored miss would hide the
        // title for seven days after a brief server failure.
        QVERIFY(!f.stored().contains(QStringLiteral("movie|heat|")));

        // The next run asks again and finds the poster.
        f.http.on("GET", QStringLiteral("/3/search/movie"), FakeReply::json(QJsonObject{
            {QStringLiteral("results"), QJsonArray{QJsonObject{{QStringLiteral("id"), 9}, {QStringLiteral("poster_path"), QStringLiteral("/p.png")}}}}}));
        // This reply carries just an id and a poster path, so a result must also be accepted when
        // its other fields are absent.
        auto next = f.repo();
        const auto found = lookUp(*next, QStringLiteral("Heat"));
        QVERIFY(found);
        QCOMPARE(found->posterPath, QStringLiteral("/p.png"));
    }

    void repliesOfAnotherShapeAreFailures_data()
    {
        // The bodies go out with status 200 and a JSON content type, so the failure has to come
        // from reading them. Each has one fault: text cut short, results as a string, an id as a
        // string, and a vote as a string.
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("malformed JSON") << QByteArray("{\"results\": [");
        QTest::addRow("results no list") << QByteArray(R"({"results": "none"})");
        QTest::addRow("id no number") << QByteArray(R"({"results": [{"id": "12"}]})");
        QTest::addRow("vote a text") << QByteArray(R"({"results": [{"id": 12, "vote_average": "7"}]})");
    }
    void repliesOfAnotherShapeAreFailures()
    {
        QFETCH(QByteArray, body);
        TmdbFixture f;
        f.http.on("GET", QStringLiteral("/3/search/movie"), FakeReply::text(body, 200, "application/json"));
        {
            auto repo = f.repo();
            QCOMPARE(lookUp(*repo, QStringLiteral("Heat")), std::nullopt);
        }
        // Distinguishes a failure from a true miss: both give nullopt to the caller, but a miss
        // would be in the store now.
        QVERIFY(!f.stored().contains(QStringLiteral("movie|heat|")));
    }

    void storedMissesExpireAfterSevenDaysFromWhenTheyWereFound()
    {
        TmdbFixture f;
        f.tmdb.addMovie(QStringLiteral("Six"), 2001);
        f.tmdb.addMovie(QStringLiteral("Seven"), 2001);
        const qint64 now = f.clock->nowMs();
        // Covers both sides of the limit: six days old still counts, exactly seven days old has
        // expired. A null entry is taken as a miss, and an entry that is plain text is skipped
        // without spoiling the others.
        f.store({{QStringLiteral("movie|six|"), missAt(now - 6 * kDayMs)},
                 {QStringLiteral("movie|seven|"), missAt(now - 7 * kDayMs)},
                 {QStringLiteral("movie|three|"), missAt(now - 3 * kDayMs)},
                 {QStringLiteral("movie|null|"), QJsonValue::Null},
                 {QStringLiteral("movie|text|"), QStringLiteral("skipped")}});
        {
            auto repo = f.repo();
            QCOMPARE(lookUp(*repo, QStringLiteral("Six")), std::nullopt);
            QCOMPARE(lookUp(*repo, QStringLiteral("Null")), std::nullopt);
            // Six exists on the server, so a nullopt without a search shows that its stored miss
            // was used.
            QCOMPARE(f.tmdb.searches(), 0);
            QVERIFY(lookUp(*repo, QStringLiteral("Seven")));
            QCOMPARE(f.tmdb.searches(), 1);
        }
        // The save wrote every miss with the time it was first found.
        const QJsonObject stored = f.stored();
        // Three was not looked up in this run, yet it must survive the save with its old time; a
        // fresh time would restart its seven days at each save.
        QCOMPARE(stored.value(QStringLiteral("movie|three|")).toObject(), missAt(now - 3 * kDayMs));
        QCOMPARE(stored.value(QStringLiteral("movie|six|")).toObject(), missAt(now - 6 * kDayMs));
        QVERIFY(!stored.contains(QStringLiteral("movie|text|")));
        QVERIFY(stored.value(QStringLiteral("movie|seven|")).toObject().contains(QStringLiteral("id")));
        // Over older text with its keys sorted, results and misses are written in their own key order.
        const QByteArray text = f.prefs->getString(prefkeys::tmdbCache.text())->toUtf8();
        // The first list holds the keys of the enclosing cache object, which are titles; the rest
        // belong to its entries.
        const QList<QStringList> orders = jsonKeyOrders(text).mid(1);
        const QStringList result{"id", "p", "b", "o", "v", "d"};
        const QStringList miss{"miss", "at"};
        QVERIFY(orders.contains(result) && orders.contains(miss));
        for (const QStringList &keys : orders)
            QVERIFY2(keys == result || keys == miss, qPrintable(keys.join(',')));

        // Four days on, the miss first found seven days before is dropped, although a save wrote it since.
        f.clock->advance(4 * kDayMs);
        // Three was found 3 days before the start, and 4 more make 7, so its miss has expired.
        // Counted from the save it would be 4 days old and no search would follow.
        auto later = f.repo();
        (void)lookUp(*later, QStringLiteral("Three"));
        // One search for Seven in the first run and one for Three now.
        QCOMPARE(f.tmdb.searches(), 2);
    }

    void aBrokenStoredCacheIsIgnored()
    {
        TmdbFixture f;
        f.tmdb.addMovie(QStringLiteral("Heat"), 1995);
        // The text breaks off inside "true". Its readable part would make Heat a miss, so finding
        // the film shows that nothing was taken from it.
        f.prefs->setString(prefkeys::tmdbCache.text(), QStringLiteral("{\"movie|heat|\": {\"miss\": tr"));
        auto repo = f.repo();
        QVERIFY(lookUp(*repo, QStringLiteral("Heat")));
    }

    void changesWithinTheDelayJoinOneWrite()
    {
        TmdbFixture f;
        f.tmdb.addMovie(QStringLiteral("Heat"), 1995);
        {
            auto repo = f.repo();
            (void)lookUp(*repo, QStringLiteral("Heat"));
            (void)lookUp(*repo, QStringLiteral("Ronin"));
            // Two new entries are waiting, but the delay is an hour and the repository still
            // lives, so nothing has been written yet.
            QCOMPARE(f.prefs->writes, 0);
        }
        QCOMPARE(f.prefs->writes, 1);
        // A found film and a title the server does not have both count as entries.
        QCOMPARE(f.stored().size(), 2);

        // The timer writes once when the delay is over.
        f.timings.saveDelay = 10ms;
        // This repository stays alive to the end of the test, so the second write can only come
        // from its timer. It loads the two stored entries first, which is why the cache then holds
        // three.
        auto repo = f.repo();
        (void)lookUp(*repo, QStringLiteral("Collateral"));
        QTRY_COMPARE(f.prefs->writes, 2);
        QCOMPARE(f.stored().size(), 3);
    }

    void prefetchLooksUpWhatIsNotCached()
    {
        TmdbFixture f;
        const QStringList titles{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf"};
        // Each answer takes 100 ms, so a fifth request can only come 100 ms after the first.
        QElapsedTimer clock;
        clock.start();
        QList<qint64> arrivals;
        // Each reply has an empty result list, so the titles become misses, which count as cached
        // as much as found titles do.
        f.http.on("GET", QStringLiteral("/3/search/movie"), [&](const CapturedRequest &) {
            arrivals.append(clock.elapsed());
            return FakeReply::json(QJsonObject{{QStringLiteral("results"), QJsonArray{}}}).after(100ms);
        });
        auto repo = f.repo();
        (void)lookUp(*repo, QStringLiteral("Alpha"));
        f.http.clearRequests();
        // Has no letter from a to z and must cost no request, like Alpha, which the look-up above
        // has already cached.
        QList<TmdbQuery> queries{{QStringLiteral("Медведь"), {}, TmdbKind::movie}};
        for (const QString &title : titles)
            queries.append({title, {}, TmdbKind::movie});
        arrivals.clear();
        run(repo->prefetch(queries));
        // Seven titles less the cached Alpha make six. This also guards arrivals.first() below,
        // since a failed comparison leaves the test before it.
        QCOMPARE(f.tmdb.searches(), titles.size() - 1);
        // Counts the requests that were under way together. A later one waits for an answer that
        // takes 100 ms, and the 10 ms left below that allow for timer inaccuracy.
        const auto early = std::count_if(arrivals.begin(), arrivals.end(), [&](qint64 at) { return at < arrivals.first() + 90; });
        QVERIFY2(early <= TmdbRepo::kPrefetchWorkers, qPrintable(QString::number(early)));
        QStringList asked;
        for (const CapturedRequest &request : f.http.requests())
            asked.append(request.queryValue(QStringLiteral("query")));
        // Several workers ask at once, so the order of arrival is not part of what is checked.
        asked.sort();
        QCOMPARE(asked, (QStringList{"bravo", "charlie", "delta", "echo", "foxtrot", "golf"}));
        run(repo->prefetch(queries));
        // The count still includes the first prefetch, so an unchanged number means that the
        // second one asked nothing.
        QCOMPARE(f.tmdb.searches(), titles.size() - 1);
    }

    void similarTitlesTakeTenAndSkipUntitled()
    {
        TmdbFixture f;
        const qint64 seed = f.tmdb.addMovie(QStringLiteral("Seed"), 2000);
        QList<qint64> similar;
        for (int i = 0; i < 12; ++i)
            similar.append(f.tmdb.addMovie(QStringLiteral("Similar %1").arg(i), 2001 + i));
        // An empty title inside the first ten shows which step comes first: ten are taken, then
        // the untitled one is dropped, so nine remain and Similar 10 does not move up.
        f.tmdb.setFields(similar[3], {{QStringLiteral("title"), QString()}});
        // Three characters are too short for a year, so this title is kept but without one.
        f.tmdb.setFields(similar[5], {{QStringLiteral("release_date"), QStringLiteral("199")}});
        f.tmdb.setSimilar(seed, similar);
        auto repo = f.repo();
        const QList<TmdbSimilarTitle> titles = run(repo->similarTitles(seed));
        QCOMPARE(titles.size(), 9);
        QCOMPARE(titles[0], (TmdbSimilarTitle{QStringLiteral("Similar 0"), QStringLiteral("2001")}));
        // With index 3 dropped, Similar 4 moves to place 3 and Similar 5 to place 4.
        QCOMPARE(titles[3].title, QStringLiteral("Similar 4"));
        QCOMPARE(titles[4], (TmdbSimilarTitle{QStringLiteral("Similar 5"), std::nullopt}));
        QCOMPARE(f.http.last().path, QStringLiteral("/3/movie/%1/similar").arg(seed));
        QCOMPARE(f.http.last().queryValue(QStringLiteral("page")), QStringLiteral("1"));

        f.http.on("GET", QStringLiteral("/3/movie/*"), FakeReply::withStatus(500));
        // The same film gave nine titles a moment ago, so an empty list shows that this call asked
        // again and turned the failure into no titles.
        QVERIFY(run(repo->similarTitles(seed)).isEmpty());
    }

    void theLookupProviderUsesTheStoreOnceItIsThere()
    {
        TmdbFixture f;
        f.tmdb.addMovie(QStringLiteral("Heat"), 1995);
        ContainerBuilder setup;
        setup.prefsArriveAfter(50ms).with(tmdbServiceConfigProvider.overrideWithValue(f.config()));
        auto container = setup.build();
        // Reads the provider before the preferences have come, to compare with the repository it
        // gives later.
        const auto early = container->read(tmdbRepoProvider);
        const TmdbQuery query{QStringLiteral("Heat"), QStringLiteral("1995"), TmdbKind::movie};
        auto found = runTask(container->readAsync(tmdbLookupProvider(query)));
        QVERIFY2(found.ok(), qPrintable(found.message()));
        QTRY_VERIFY(container->read(tmdbRepoProvider) != early);
        // Asks the same query after the repository was replaced; this time a value must be there,
        // while the first look-up only had to end without an exception.
        auto again = runTask(container->readAsync(tmdbLookupProvider(query)));
        QVERIFY(again.ok() && again.value());
        QCOMPARE(again.value()->posterUrl(), f.tmdb.url() + QStringLiteral("/t/p/w500/poster-600.png"));
    }
};

// Registers under the file's base name with a QCoreApplication, as nothing here needs widgets.
VELMORA_TEST_GUILESS_MAIN(TestTmdbRepo)
#include "tst_tmdb_repo.moc"
