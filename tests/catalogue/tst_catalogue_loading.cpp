#include "test_main.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/catalogue_progress.h"
#include "data/catalogue/collections_provider.h"
#include "data/catalogue/item_extras.h"
#include "data/library/continue_watching.h"
#include "data/catalogue/provider_health.h"
#include "data/sources/providers_notifier.h"
#include "background_jobs.h"
#include "container_fixture.h"
#include "fake_emby_server.h"
#include "fake_plex_server.h"
#include "fake_server.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "source_builder.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <limits>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// A stated total of 0 in the table of totals.
constexpr int kStatesZero = std::numeric_limits<int>::min();

IptvProviderPtr mediaServer(ProviderKind kind, const QString &url, const QString &token,
                            std::optional<QString> userId = std::nullopt, const QString &id = QStringLiteral("ms"))
{
    return sources::mediaServer(kind, id, url, token, std::move(userId)).ptr();
}

struct Fixture : ContainerFixture
{
    Fixture() { restart(); }

    TaskResult<QList<VodItem>> films(const IptvProviderPtr &source)
    {
        return runTask(container->readAsync(vodItemsProvider(source)));
    }
    TaskResult<QList<SeriesItem>> seriesList(const IptvProviderPtr &source)
    {
        return runTask(container->readAsync(seriesListProvider(source)));
    }
    TaskResult<SeriesDetail> detail(const IptvProviderPtr &source, const SeriesItem &series)
    {
        return runTask(container->readAsync(seriesDetailProvider(SeriesDetailKey{source, series})));
    }
};

QStringList titles(const auto &items)
{
    QStringList list;
    for (const auto &item : items)
        list << item.title;
    return list;
}

// Emby and Plex episodes as (season, number, title), season by season in the detail's order.
QStringList episodeLines(const SeriesDetail &detail)
{
    QStringList lines;
    for (const auto &[season, episodes] : detail.seasons()) {
        for (const Episode &e : episodes)
            lines << QStringLiteral("%1.%2 %3").arg(season).arg(e.number).arg(e.title);
    }
    return lines;
}

// A get_vod_streams or get_series reply of that many entries, each with just its id.
QByteArray xtreamList(const char *idField, int entries)
{
    const QByteArray entry = QByteArray("{\"") + idField + "\":1}";
    QByteArray body;
    body.reserve(qsizetype(entries) * (entry.size() + 1) + 2);
    body += '[';
    for (int i = 0; i < entries; ++i) {
        if (i)
            body += ',';
        body += entry;
    }
    body += ']';
    return body;
}

}  // namespace

class TestCatalogueLoading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_server.emplace(); }
    void cleanup() { m_server.reset(); }

    void xtreamFilmsSeriesAndOneSeries()
    {
        FakeServer &server = *m_server;
        server.on("GET", "/player_api.php", [](const CapturedRequest &r) {
            const QString action = r.queryValue("action");
            if (action == QLatin1String("get_vod_streams"))
                return FakeReply::json(QJsonArray{QJsonObject{{"stream_id", 11}, {"name", "Arrival"}},
                                                  QJsonObject{{"stream_id", "12"}, {"name", "Heat"}}});
            if (action == QLatin1String("get_series"))
                return FakeReply::json(QJsonArray{QJsonObject{{"series_id", 9}, {"name", "Dark"}}});
            if (action == QLatin1String("get_series_info") && r.queryValue("series_id") == QLatin1String("9"))
                return FakeReply::json(QJsonObject{
                    {"episodes", QJsonObject{{"1", QJsonArray{QJsonObject{{"id", "901"}, {"episode_num", 2}},
                                                              QJsonObject{{"id", "900"}, {"episode_num", 1}}}}}}});
            return FakeReply::withStatus(400);
        });
        const IptvProviderPtr source = sources::xtream("x1", server.url("/"), "ann").ptr();
        Fixture f;
        auto films = f.films(source);
        QVERIFY2(films.ok(), qPrintable(films.message()));
        QCOMPARE(titles(films.value()), (QStringList{"Arrival", "Heat"}));
        QCOMPARE(films.value()[1].id, QStringLiteral("x1:vod:12"));
        auto series = f.seriesList(source);
        QVERIFY2(series.ok(), qPrintable(series.message()));
        QCOMPARE(series.value().first().seriesId, 9);
        auto detail = f.detail(source, series.value().first());
        QVERIFY2(detail.ok(), qPrintable(detail.message()));
        QCOMPARE(detail.value().episodes(1).first().id, 900);

        // A second record of the same source shares the cached detail; the lists load again per record.
        const qsizetype before = server.requests().size();
        const IptvProviderPtr again = sources::xtream("x1", server.url("/"), "ann").ptr();
        QVERIFY(f.detail(again, series.value().first()).ok());
        QCOMPARE(server.requests().size(), before);
        QVERIFY(f.films(again).ok());
        QCOMPARE(server.requests().size(), before + 1);
    }

    // Panels write "episodes" as an object keyed by season, or, when PHP saw season keys 0, 1, 2..., as a
    // list of season lists.
    void xtreamSeriesInEitherFormOfEpisodes_data()
    {
        QTest::addColumn<QJsonValue>("episodes");
        QTest::addColumn<QStringList>("lines");
        // An episode as panels write it; no season gives one without a "season" field.
        const auto episode = [](int id, int number, QJsonValue season = QJsonValue::Undefined) {
            QJsonObject object{{"id", QString::number(id)}, {"episode_num", number}, {"title", QStringLiteral("E%1").arg(id)}};
            if (!season.isUndefined())
                object.insert("season", season);
            return object;
        };
        QTest::newRow("object, seasons from 1")
            << QJsonValue(QJsonObject{{"1", QJsonArray{episode(12, 2, 1), episode(11, 1, 1)}},
                                      {"2", QJsonArray{episode(21, 1, 2)}}})
            << QStringList{"1/1.1 E11", "1/1.2 E12", "2/2.1 E21"};
        QTest::newRow("object, seasons from 0")
            << QJsonValue(QJsonObject{{"0", QJsonArray{episode(1, 1, 0)}}, {"1", QJsonArray{episode(11, 1, 1)}}})
            << QStringList{"0/0.1 E1", "1/1.1 E11"};
        QTest::newRow("list, seasons from 0")
            << QJsonValue(QJsonArray{QJsonArray{episode(1, 1, "0")}, QJsonArray{episode(12, 2, "1"), episode(11, 1, "1")}})
            << QStringList{"0/0.1 E1", "1/1.1 E11", "1/1.2 E12"};
        QTest::newRow("list, seasons from 1")
            << QJsonValue(QJsonArray{QJsonArray{episode(11, 1, 1), episode(12, 2, 1)}, QJsonArray{episode(21, 1, 2)}})
            << QStringList{"1/1.1 E11", "1/1.2 E12", "2/2.1 E21"};
        QTest::newRow("list without seasons on its episodes")
            << QJsonValue(QJsonArray{QJsonArray{episode(1, 1)}, QJsonArray{episode(11, 1), episode(12, 2)}})
            << QStringList{"0/0.1 E1", "1/1.1 E11", "1/1.2 E12"};
        QTest::newRow("list with an episode in another list's season")
            << QJsonValue(QJsonArray{QJsonArray{episode(11, 1, 1), episode(21, 1, 2)}, QJsonArray{episode(12, 2, 1)}})
            << QStringList{"1/1.1 E11", "1/1.2 E12", "2/2.1 E21"};
        QTest::newRow("an empty list") << QJsonValue(QJsonArray{}) << QStringList{};
    }
    void xtreamSeriesInEitherFormOfEpisodes()
    {
        QFETCH(QJsonValue, episodes);
        QFETCH(QStringList, lines);
        m_server->on("GET", "/player_api.php", [episodes](const CapturedRequest &r) {
            if (r.queryValue("action") == QLatin1String("get_series"))
                return FakeReply::json(QJsonArray{QJsonObject{{"series_id", 9}, {"name", "Dark"}}});
            if (r.queryValue("action") == QLatin1String("get_series_info") && r.queryValue("series_id") == QLatin1String("9"))
                return FakeReply::json(QJsonObject{{"seasons", QJsonArray{}}, {"info", QJsonObject{{"name", "Dark"}}},
                                                   {"episodes", episodes}});
            return FakeReply::withStatus(400);
        });
        const IptvProviderPtr source = sources::xtream("x1", m_server->url("/"), "ann").ptr();
        Fixture f;
        auto series = f.seriesList(source);
        QVERIFY2(series.ok(), qPrintable(series.message()));
        auto detail = f.detail(source, series.value().first());
        QVERIFY2(detail.ok(), qPrintable(detail.message()));
        // The season each episode is listed under, then its own season and number.
        QStringList read;
        for (const auto &[season, list] : detail.value().seasons()) {
            for (const Episode &e : list)
                read << QStringLiteral("%1/%2.%3 %4").arg(season).arg(e.season).arg(e.number).arg(e.title);
        }
        QCOMPARE(read, lines);
    }

    // A series still loading when the container goes ends its requests there: nothing is left holding its
    // source (such a request was reported at exit by the sanitizer).
    void aSeriesStillLoadingEndsWithTheContainer_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("xtream") << int(ProviderKind::xtream);
        QTest::newRow("emby") << int(ProviderKind::emby);
        QTest::newRow("plex") << int(ProviderKind::plex);
    }
    void aSeriesStillLoadingEndsWithTheContainer()
    {
        QFETCH(int, kind);
        m_server->setFallback([](const CapturedRequest &) { return FakeReply::hang(); });
        IptvProviderPtr source = ProviderKind(kind) == ProviderKind::xtream
                                     ? sources::xtream("x1", m_server->url("/"), "ann").ptr()
                                     : mediaServer(ProviderKind(kind), m_server->url(), "tok", "u1");
        const std::weak_ptr<const IptvProvider> held = source;
        SeriesItem series;
        series.seriesId = 9;
        series.nativeId = QStringLiteral("s9");
        Fixture f;
        [[maybe_unused]] const auto loading = f.container->read(seriesDetailProvider(SeriesDetailKey{source, series}));
        source.reset();
        QVERIFY(waitUntil([&] { return !m_server->requests().isEmpty(); }));
        f.container.reset();
        QVERIFY(held.expired());
    }

    void xtreamFailures_data()
    {
        QTest::addColumn<bool>("withPassword");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("words");
        QTest::newRow("no password") << false << QByteArray("[]") << 200 << QString("password");
        QTest::newRow("non-numeric id") << true << QByteArray("[{\"stream_id\":\"abc\"}]") << 200
                                        << QString("\"stream_id\" is not a number");
        QTest::newRow("refused") << true << QByteArray("{}") << 503 << QString("503");
        QTest::newRow("not a list") << true << QByteArray("{\"user_info\":{\"auth\":0}}") << 200 << QString("not a JSON list");
    }
    void xtreamFailures()
    {
        QFETCH(bool, withPassword);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, words);
        m_server->on("GET", "/player_api.php", FakeReply::text(body, status, "application/json"));
        SourceBuilder builder = sources::xtream("x1", m_server->url("/"), "ann");
        if (!withPassword)
            builder.password(std::nullopt);
        Fixture f;
        auto films = f.films(builder.ptr());
        QVERIFY(films.failed());
        QVERIFY2(films.message().contains(words), qPrintable(films.message()));
        QVERIFY(!films.message().contains(QLatin1String("pw")));
    }

    void xtreamListsHoldAtMostTwoMillionEntries_data()
    {
        QTest::addColumn<bool>("films");
        QTest::newRow("films") << true;
        QTest::newRow("series") << false;
    }
    void xtreamListsHoldAtMostTwoMillionEntries()
    {
        QFETCH(bool, films);
        const QByteArray body = xtreamList(films ? "stream_id" : "series_id", 2'000'001);
        m_server->on("GET", "/player_api.php", FakeReply::text(body, 200, "application/json"));
        SourceBuilder builder = sources::xtream("x1", m_server->url("/"), "ann");
        builder.name("Big Panel");
        Fixture f;
        const QString message = films ? f.films(builder.ptr()).message() : f.seriesList(builder.ptr()).message();
        const QString list = films ? QStringLiteral("film list") : QStringLiteral("series list");
        QCOMPARE(message, "The " + list + " of \"Big Panel\" holds more than 2000000 entries; it was not loaded.");
        QCOMPARE(m_server->requests().size(), 1);  // refused at once, not retried
    }

    void m3uHasNoCatalogue()
    {
        const IptvProviderPtr source = sources::m3u("m", m_server->url("/list.m3u")).ptr();
        Fixture f;
        QVERIFY(f.films(source).value().isEmpty());
        QVERIFY(f.seriesList(source).value().isEmpty());
        QVERIFY(f.detail(source, SeriesItem{}).value().isEmpty());
        QVERIFY(m_server->requests().isEmpty());
    }

    void embyLibrary_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("emby") << int(ProviderKind::emby);
        QTest::newRow("jellyfin") << int(ProviderKind::jellyfin);
    }
    void embyLibrary()
    {
        QFETCH(int, kind);
        FakeEmbyServer emby(*m_server);
        const QString user = emby.addUser("alice", "secret");
        const QString plain = emby.addMovie("Alpha", 2001, 5400);
        QJsonObject rich = emby.item(emby.addMovie("Beta", 2002, 6000));
        rich.insert("MediaSources", QJsonArray{QJsonObject{{"Container", "mp4"}}, QJsonObject{{"Container", "avi"}}});
        rich.insert("Taglines", QJsonArray{"First line", "Second"});
        rich.insert("DateCreated", "1965-05-01T00:00:00.0000000Z");
        QJsonArray people{QJsonObject{{"Name", "Writer"}, {"Type", "Writer"}, {"Id", "w"}}};
        for (int i = 0; i < 13; ++i)
            people.append(QJsonObject{{"Name", QStringLiteral("Actor %1").arg(i)}, {"Type", "Actor"}, {"Id", QString::number(i)},
                                      {"PrimaryImageTag", "t"}});
        rich.insert("People", people);
        emby.addItem(rich);
        QJsonObject odd = emby.item(emby.addMovie("Gamma", 2003, 60));
        odd.insert("DateCreated", "yesterday");
        odd.remove("MediaSources");
        emby.addItem(odd);
        emby.setResume(plain, 600);

        const QString show = emby.addSeries("Harbor", 2020);
        const QString s2 = emby.addSeason(show, 2);
        const QString s1 = emby.addSeason(show, 1);
        emby.addEpisode(s2, 2, "Two-two", 60);
        emby.addEpisode(s1, 1, "One-one", 60);
        emby.addEpisode(s2, 1, "Two-one", 60);
        emby.addEpisode(s2, 1, "Two-one again", 60);

        const IptvProviderPtr source = mediaServer(ProviderKind(kind), emby.url(), emby.tokenFor(user), user);
        Fixture f;
        const BackgroundJobs jobs;
        auto films = f.films(source);
        QVERIFY2(films.ok(), qPrintable(films.message()));
        QCOMPARE(titles(films.value()), (QStringList{"Alpha", "Beta", "Gamma"}));
        const VodItem &alpha = films.value()[0];
        QCOMPARE(alpha.id, "ms:vod:" + plain);
        QCOMPARE(alpha.streamId, 0);
        QCOMPARE(alpha.durationMs, qint64(5400'000));
        QCOMPARE(alpha.viewOffsetMs, qint64(600'000));
        QCOMPARE(alpha.year, QStringLiteral("2001"));
        QVERIFY(alpha.poster && !alpha.poster->isEmpty());
        QVERIFY(alpha.addedAtMs);
        const VodItem &beta = films.value()[1];
        QCOMPARE(beta.ext, QStringLiteral("mp4"));
        QCOMPARE(beta.tagline, QStringLiteral("First line"));
        QCOMPARE(beta.cast.size(), 12);
        QCOMPARE(beta.cast.first().name, QStringLiteral("Actor 0"));
        QCOMPARE(beta.addedAtMs, qint64(-147398400000));
        QCOMPARE(films.value()[2].ext, QStringLiteral("mkv"));
        QVERIFY(!films.value()[2].addedAtMs);

        auto series = f.seriesList(source);
        QVERIFY2(series.ok(), qPrintable(series.message()));
        QCOMPARE(titles(series.value()), QStringList{"Harbor"});
        auto detail = f.detail(source, series.value().first());
        QVERIFY2(detail.ok(), qPrintable(detail.message()));
        QCOMPARE(episodeLines(detail.value()),
                 (QStringList{"2.1 Two-one", "2.1 Two-one again", "2.2 Two-two", "1.1 One-one"}));
        QCOMPARE(detail.value().episodes(2).first().ext, QStringLiteral("mkv"));
        // Read on a worker, never on the UI thread.
        // Each list is asked on past its one page, to the empty one.
        QCOMPARE(jobs.names(), (QStringList{"emby list", "emby list", "emby list", "emby list", "emby episodes",
                                            "emby episodes"}));
        QVERIFY(jobs.allOff(QThread::currentThread()));
    }

    void embyLibraryArrivesWholeInPages()
    {
        FakeEmbyServer emby(*m_server);
        const QString user = emby.addUser("alice", "secret");
        for (int i = 0; i < 1250; ++i)
            emby.addMovie(QStringLiteral("Film %1").arg(i, 4, 10, QChar(u'0')), 2000, 60);
        const IptvProviderPtr source = mediaServer(ProviderKind::jellyfin, emby.url(), emby.tokenFor(user), user);
        Fixture f;
        // What a page waiting for the films sees between the pages: the count rising, then nothing.
        QStringList seen;
        auto watching = f.container->listen(catalogueProgressProvider, [&seen](const auto *, const CatalogueProgress &now) {
            const std::optional<ListProgress> films = now.of(CatalogueList::films);
            seen << (films ? QStringLiteral("%1/%2").arg(films->loaded).arg(films->total.value_or(-1)) : "done");
            QVERIFY(!now.of(CatalogueList::series));
        });
        const auto films = f.films(source);
        QVERIFY2(films.ok(), qPrintable(films.message()));
        QCOMPARE(seen, (QStringList{"500/1250", "1000/1250", "done"}));
        QCOMPARE(films.value().size(), 1250);
        QCOMPARE(films.value().first().title, QStringLiteral("Film 0000"));
        QCOMPARE(films.value().last().title, QStringLiteral("Film 1249"));
        QStringList pages;
        for (const CapturedRequest &r : m_server->requests())
            if (r.path.endsWith("/Items"))
                pages << r.queryValue("StartIndex") + "+" + r.queryValue("Limit");
        QCOMPARE(pages, (QStringList{"0+500", "500+500", "1000+500"}));

        // A library that fills its last page costs a request more: only an empty page ends a run of full ones.
        for (int i = 1250; i < 1500; ++i)
            emby.addMovie(QStringLiteral("Film %1").arg(i, 4, 10, QChar(u'0')), 2000, 60);
        m_server->clearRequests();
        f.restart();
        QCOMPARE(f.films(source).value().size(), 1500);
        QCOMPARE(m_server->requests().size(), 4);
    }

    // A server that ignores where a page starts sends its first page again: the list ends there, with what
    // came, and is not asked for again.
    void embyServerIgnoringTheStartEndsTheList()
    {
        FakeEmbyServer emby(*m_server);
        const QString user = emby.addUser("alice", "secret");
        QJsonArray page;
        for (int i = 0; i < 500; ++i)
            page.append(QJsonObject{{"Id", QString::number(i)}, {"Name", "Same"}, {"Type", "Movie"}});
        m_server->on("GET", "*", FakeReply::json(QJsonObject{{"Items", page}}));
        Fixture f;
        const auto films = f.films(mediaServer(ProviderKind::emby, emby.url(), emby.tokenFor(user), user));
        QVERIFY2(films.ok(), qPrintable(films.message()));
        QCOMPARE(films.value().size(), 500);
        QCOMPARE(m_server->requests().size(), 2);
        // A list that ended no longer counts as arriving.
        QVERIFY(!f.container->read(catalogueProgressProvider).of(CatalogueList::films));
    }

    // Whatever total a server states (Jellyfin 10.11 a few too many, older releases one too few, lists by
    // name 0) and however few entries it sends a reply (a server capping at 300), every entry arrives: no
    // failure, no retry, at most one request past the last page that held something.
    void everyEntryArrivesWhateverTheStatedTotal_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("statedOffset");  // what the total states beyond what is held; kStatesZero: 0
        QTest::addColumn<int>("cap");           // the most a reply holds; 0: what was asked
        const QList<QPair<const char *, int>> totals{
            {"exact", 0}, {"3 more", 3}, {"1 fewer", -1}, {"500 fewer", -500}, {"0", kStatesZero}};
        for (const ProviderKind kind : {ProviderKind::emby, ProviderKind::jellyfin, ProviderKind::plex}) {
            for (const char *list : {"films", "series", "episodes", "collection"}) {
                for (const auto &[said, offset] : totals) {
                    for (const int cap : {0, 300}) {
                        QTest::addRow("%s %s, total %s%s", qPrintable(providerKindName(kind)), list, said,
                                      cap ? ", replies capped at 300" : "")
                            << int(kind) << QString::fromLatin1(list) << offset << cap;
                    }
                }
            }
        }
    }
    void everyEntryArrivesWhateverTheStatedTotal()
    {
        QFETCH(int, kind);
        QFETCH(QString, list);
        QFETCH(int, statedOffset);
        QFETCH(int, cap);
        // Past a page of 500 and one of 300; the episodes in two seasons of 400 and 171.
        constexpr int kHeld = 571;
        constexpr int kFirstSeason = 400;
        const bool plexServer = ProviderKind(kind) == ProviderKind::plex;
        const auto stated = [statedOffset](qint64 held) { return statedOffset == kStatesZero ? 0 : held + statedOffset; };
        const auto name = [](int i) { return QStringLiteral("Title %1").arg(i, 4, 10, QChar(u'0')); };
        FakeEmbyServer emby(*m_server, "/emby");
        FakePlexServer plex(*m_server, "/plex");
        IptvProvider source;
        QString parent;  // the series or collection whose entries are read
        if (plexServer) {
            const QString section = plex.addSection(list == "series" || list == "episodes" ? "Shows" : "Films",
                                                    list == "series" || list == "episodes" ? "show" : "movie");
            QStringList films;
            if (list == "episodes") {
                parent = plex.addShow(section, "Long Show", 2000);
                const QString first = plex.addSeason(parent, 1);
                const QString second = plex.addSeason(parent, 2);
                for (int i = 0; i < kHeld; ++i)
                    plex.addEpisode(i < kFirstSeason ? first : second, i + 1, name(i), 60);
            } else {
                for (int i = 0; i < kHeld; ++i)
                    films << (list == "series" ? plex.addShow(section, name(i), 2000) : plex.addMovie(section, name(i), 2000, 60));
            }
            if (list == "collection")
                parent = plex.addCollection(section, "Everything", films);
            if (cap)
                plex.capRepliesAt(cap);
            plex.stateTotalsAs(stated);
            source = sources::mediaServer(ProviderKind::plex, "ms", plex.url(), plex.token());
        } else {
            const QString user = emby.addUser("alice", "secret");
            QStringList films;
            if (list == "episodes") {
                parent = emby.addSeries("Long Show", 2000);
                const QString first = emby.addSeason(parent, 1);
                const QString second = emby.addSeason(parent, 2);
                for (int i = 0; i < kHeld; ++i)
                    emby.addEpisode(i < kFirstSeason ? first : second, i + 1, name(i), 60);
            } else {
                for (int i = 0; i < kHeld; ++i)
                    films << (list == "series" ? emby.addSeries(name(i), 2000) : emby.addMovie(name(i), 2000, 60));
            }
            if (list == "collection")
                parent = emby.addCollection("Everything", films);
            if (cap)
                emby.capRepliesAt(cap);
            emby.stateTotalsAs(stated);
            source = sources::mediaServer(ProviderKind(kind), "ms", emby.url(), emby.tokenFor(user), user);
        }
        Fixture f;
        f.setup.withSources({source});
        f.restart();
        const IptvProviderPtr listed = runTask(f.container->readAsync(providersProvider)).value().first();

        QStringList arrived;
        if (list == "films") {
            const auto films = f.films(listed);
            QVERIFY2(films.ok(), qPrintable(films.message()));
            arrived = titles(films.value());
        } else if (list == "series") {
            const auto series = f.seriesList(listed);
            QVERIFY2(series.ok(), qPrintable(series.message()));
            arrived = titles(series.value());
        } else if (list == "episodes") {
            SeriesItem series;
            series.nativeId = parent;
            const auto detail = f.detail(listed, series);
            QVERIFY2(detail.ok(), qPrintable(detail.message()));
            QCOMPARE(detail.value().episodes(1).size(), kFirstSeason);
            for (const auto &[season, episodes] : detail.value().seasons())
                arrived += titles(episodes);
        } else {
            const auto films = runTask(f.container->readAsync(collectionItemsProvider(CollectionItemsKey{parent, "ms"})));
            QVERIFY2(films.ok(), qPrintable(films.message()));
            for (const MovieEntry &film : films.value())
                arrived << film.item.title;
        }
        QStringList expected;
        for (int i = 0; i < kHeld; ++i)
            expected << name(i);
        QCOMPARE(arrived, expected);

        // No page was asked twice (a retry would), and each list took at most one request past its entries.
        const int page = cap ? cap : 500;
        QHash<QString, QList<qint64>> starts;
        for (const CapturedRequest &r : m_server->requests()) {
            if (r.path.endsWith("/Items") || r.path.endsWith("/Episodes")) {
                starts[r.path + r.queryValue("ParentId")] << r.queryValue("StartIndex").toLongLong();
            } else if (r.path.endsWith("/all") || r.path.endsWith("/children")) {
                QCOMPARE(r.header("X-Plex-Container-Size"), QByteArray("500"));
                starts[r.path] << r.header("X-Plex-Container-Start").toLongLong();
            }
        }
        for (auto it = starts.cbegin(); it != starts.cend(); ++it) {
            QList<qint64> sorted = it.value();
            std::sort(sorted.begin(), sorted.end());
            QVERIFY2(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end(), qPrintable(it.key()));
            QVERIFY2(sorted.size() <= kHeld / page + 2, qPrintable(it.key() + ": " + QString::number(sorted.size())));
        }
    }

    // A reply of another form than the JSON asked for (Plex's XML, a sign-in page) says so; the log has
    // what came.
    void repliesOfAnotherFormAreSaidSo_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MediaContainer size=\"1\">"
                               "<Directory key=\"1\" type=\"movie\" title=\"Films\"/></MediaContainer>\n";
        QTest::addRow("plex sections as XML") << int(ProviderKind::plex) << "/library/sections" << xml
                                              << QByteArray("text/xml;charset=utf-8");
        QTest::addRow("plex section as XML") << int(ProviderKind::plex) << "/library/sections/1/all" << xml
                                             << QByteArray("text/xml;charset=utf-8");
        QTest::addRow("plex object without a container")
            << int(ProviderKind::plex) << "/library/sections/1/all" << QByteArray(R"({"errors":[{"code":1}]})")
            << QByteArray("application/json");
        QTest::addRow("jellyfin list as a web page")
            << int(ProviderKind::jellyfin) << "/Users/*" << QByteArray("\xEF\xBB\xBF  <!DOCTYPE html><html></html>")
            << QByteArray("text/html");
        QTest::addRow("emby object without Items") << int(ProviderKind::emby) << "/Users/*"
                                                   << QByteArray(R"({"Message":"Busy"})") << QByteArray("application/json");
    }
    void repliesOfAnotherFormAreSaidSo()
    {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        FakePlexServer plex(*m_server);
        plex.addMovie(plex.addSection("Films", "movie"), "River", 2016, 60);
        FakeEmbyServer emby(*m_server, "/emby");
        const QString user = emby.addUser("alice", "secret");
        m_server->on("GET", ProviderKind(kind) == ProviderKind::plex ? path : "/emby" + path,
                     FakeReply::text(body, 200, type));
        const IptvProviderPtr source = ProviderKind(kind) == ProviderKind::plex
                                           ? mediaServer(ProviderKind::plex, plex.url(), plex.token())
                                           : mediaServer(ProviderKind(kind), emby.url(), emby.tokenFor(user), user);
        Fixture f;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^library: ")));
        const auto films = f.films(source);
        QVERIFY(films.failed());
        QCOMPARE(failureWords(films.error), QStringLiteral("The server answered with something other than a library list"));
        // Asking again cannot help.
        QVERIFY(!f.container->read(vodItemsProvider(source)).isRetryable());
    }

    void plexLibrary()
    {
        FakePlexServer plex(*m_server);
        const QString music = plex.addSection("Music", "artist");
        const QString films = plex.addSection("Films", "movie");
        const QString shows = plex.addSection("Shows", "show");
        plex.addMovie(music, "Not a film", 2000, 60);
        const QString river = plex.addMovie(films, "River", 2016, 6600);
        plex.setFields(river, {{"Role", QJsonArray{QJsonObject{{"tag", "Ann"}, {"thumb", ""}}, QJsonObject{{"tag", "Bo"}}}},
                               {"addedAt", "1700000000"}});
        const QString show = plex.addShow(shows, "Harbor", 2020);
        const QString second = plex.addSeason(show, 2);
        const QString first = plex.addSeason(show, 1);
        plex.addEpisode(second, 3, "Late", 60);
        plex.addEpisode(second, 1, "Early", 60);
        plex.addEpisode(first, 1, "Start", 60);
        plex.addSeason(show, 3);  // no episodes: no entry

        const IptvProviderPtr source = mediaServer(ProviderKind::plex, plex.url(), plex.token());
        Fixture f;
        const BackgroundJobs jobs;
        auto list = f.films(source);
        QVERIFY2(list.ok(), qPrintable(list.message()));
        QCOMPARE(titles(list.value()), QStringList{"River"});
        const VodItem &film = list.value().first();
        QCOMPARE(film.cast.size(), 2);
        QCOMPARE(film.cast[0].thumb, std::optional<QString>(QString()));
        QVERIFY(!film.cast[1].thumb);
        QVERIFY(!film.addedAtMs);
        QCOMPARE(film.durationMs, qint64(6600'000));

        auto series = f.seriesList(source);
        QVERIFY2(series.ok(), qPrintable(series.message()));
        QCOMPARE(titles(series.value()), QStringList{"Harbor"});
        auto detail = f.detail(source, series.value().first());
        QVERIFY2(detail.ok(), qPrintable(detail.message()));
        QCOMPARE(detail.value().seasonNumbers(), (QList<int>{2, 1}));
        QCOMPARE(episodeLines(detail.value()), (QStringList{"2.1 Early", "2.3 Late", "1.1 Start"}));
        QCOMPARE(jobs.names(), (QStringList{"plex list", "plex list", "plex list", "plex list", "plex seasons",
                                            "plex seasons", "plex episodes", "plex episodes", "plex episodes",
                                            "plex episodes", "plex episodes"}));
        QVERIFY(jobs.allOff(QThread::currentThread()));

        plex.setFields(first, {{"index", "one"}});
        f.restart();
        auto bad = f.detail(source, series.value().first());
        QVERIFY(bad.failed());
        QVERIFY2(bad.message().contains("index"), qPrintable(bad.message()));
    }

    // Plex servers warn of a list request without its container size, and later ones refuse it (400): every
    // list request carries its start and size, the first page included, and every list loads.
    void plexListsCarryTheirWindow()
    {
        FakePlexServer plex(*m_server);
        plex.seedLibrary();
        plex.requireContainerSize();
        Fixture f;
        f.setup.withSources({sources::mediaServer(ProviderKind::plex, "ms", plex.url(), plex.token())});
        f.restart();
        const IptvProviderPtr source = runTask(f.container->readAsync(providersProvider)).value().first();

        const auto films = f.films(source);
        QVERIFY2(films.ok(), qPrintable(films.message()));
        QCOMPARE(films.value().size(), 6);
        const auto series = f.seriesList(source);
        QVERIFY2(series.ok(), qPrintable(series.message()));
        QCOMPARE(titles(series.value()), (QStringList{"Harbor Street", "Quiet Hours"}));
        const auto detail = f.detail(source, series.value().first());
        QVERIFY2(detail.ok(), qPrintable(detail.message()));
        QCOMPARE(episodeLines(detail.value()).size(), 6);
        const auto collections = runTask(f.container->readAsync(allCollectionsProvider));
        QVERIFY2(collections.ok() && collections.value().size() == 1, qPrintable(collections.message()));
        const auto members = runTask(
            f.container->readAsync(collectionItemsProvider(CollectionItemsKey{collections.value().first().item.id, "ms"})));
        QCOMPARE(members.value().size(), 2);
        const auto similar = runTask(f.container->readAsync(similarMoviesProvider(ItemRefKey{films.value().first().nativeId, source})));
        QCOMPARE(similar.value().size(), 5);
        const auto onDeck = runTask(f.container->readAsync(continueWatchingProvider));
        QVERIFY2(onDeck.ok() && onDeck.value().size() == 2, qPrintable(onDeck.message()));

        for (const CapturedRequest &r : m_server->requests()) {
            const bool item = r.path.count(u'/') == 3 && r.path.startsWith("/library/metadata/");
            if (item || r.path.contains("/thumb/"))
                continue;
            QVERIFY2(!r.header("X-Plex-Container-Size").isEmpty() && !r.header("X-Plex-Container-Start").isEmpty(),
                     qPrintable(r.path));
        }
    }

    void health()
    {
        FakeEmbyServer emby(*m_server);
        const QString user = emby.addUser("alice", "secret");
        Fixture f;

        // Xtream and M3U: unknown, and nothing is asked.
        for (const IptvProviderPtr &other : {sources::xtream("x1", m_server->url("/"), "ann").ptr(),
                                              sources::m3u("m", m_server->url("/a.m3u")).ptr()})
            QCOMPARE(f.container->read(providerHealthProvider(other)), kUnknownHealth);

        const IptvProviderPtr empty = mediaServer(ProviderKind::emby, emby.url(), emby.tokenFor(user), user);
        QCOMPARE(f.container->read(providerHealthProvider(empty)), kUnknownHealth);  // loading
        QVERIFY(f.films(empty).ok());
        QCOMPARE(f.container->read(providerHealthProvider(empty)), (ProviderHealth{HealthState::ok, {}, 0}));

        m_server->on("GET", "*", FakeReply::withStatus(500));
        const IptvProviderPtr failing = mediaServer(ProviderKind::jellyfin, emby.url(), emby.tokenFor(user), user, "b");
        QVERIFY(f.films(failing).failed());
        const ProviderHealth health = f.container->read(providerHealthProvider(failing));
        QCOMPARE(health.state, HealthState::error);
        QVERIFY(health.message && health.message->contains("500"));
        QVERIFY(!health.count);
    }

private:
    std::optional<FakeServer> m_server;
};

VELMORA_TEST_GUILESS_MAIN(TestCatalogueLoading)
#include "tst_catalogue_loading.moc"
