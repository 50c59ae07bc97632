#include "test_main.h"
#include "data/account/sync/sync_repo.h"
#include "data/live/channel_loader.h"
#include "data/live/channel_prefs_cloud.h"
#include "data/live/channel_prefs_notifier.h"
#include "data/live/visible_channels.h"
#include "background_jobs.h"
#include "container_fixture.h"
#include "fake_server.h"
#include "json_key_orders.h"
#include "platform/background.h"
#include "platform/services.h"
#include "source_builder.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QMutex>
#include <QTest>
#include <QThread>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

const QString secret = QStringLiteral("hunter2");

class FakeSyncRepo : public SyncRepo
{
public:
    bool signedIn = false;
    bool pullFails = false;
    std::optional<ChannelPrefs> cloud;
    QList<QPair<QString, ChannelPrefs>> pushed;
    QStringList pulled;

    FakeSyncRepo() { setArea<ChannelPrefsCloud>(std::make_shared<Cloud>(*this)); }
    bool isSignedIn() const override { return signedIn; }

private:
    struct Cloud : ChannelPrefsCloud
    {
        explicit Cloud(FakeSyncRepo &fake) : ChannelPrefsCloud(fake), m_fake(fake) {}
        QCoro::Task<> push(QString providerId, ChannelPrefs prefs) override
        {
            m_fake.pushed.append({providerId, prefs});
            throw Exception(QStringLiteral("push failed"));  // swallowed by the store
            co_return;
        }
        QCoro::Task<ChannelPrefs> confirmLayOver(QString providerId, ChannelPrefs mine,
                                                 std::optional<ChannelPrefs>) override
        {
            m_fake.pushed.append({providerId, mine});
            co_return mine;
        }
        QCoro::Task<std::optional<ChannelPrefs>> pull(QString providerId) override
        {
            m_fake.pulled << providerId;
            if (m_fake.pullFails)
                throw Exception(QStringLiteral("cloud down"));
            co_return m_fake.cloud;
        }
        FakeSyncRepo &m_fake;
    };
};

struct Fixture : ContainerFixture
{
    std::shared_ptr<FakeSyncRepo> sync = std::make_shared<FakeSyncRepo>();

    Fixture()
    {
        setup.withSync(sync);
        restart();
    }
    TaskResult<LineUp> channels(const IptvProviderPtr &source)
    {
        return runTask(container->readAsync(channelsProvider(source)));
    }
    TaskResult<LineUp> visible(const IptvProviderPtr &source)
    {
        return runTask(container->readAsync(visibleChannelsProvider(source)));
    }
    TaskResult<ChannelPrefs> channelPrefs(const QString &id)
    {
        return runTask(container->readAsync(channelPrefsProvider(id)));
    }
    std::shared_ptr<ChannelPrefsNotifier> notifier(const QString &id)
    {
        return container->notifier(channelPrefsProvider(id));
    }
};

IptvProviderPtr xtreamSource(const FakeServer &server, const QString &id = QStringLiteral("x1"))
{
    return sources::xtream(id, server.url(QStringLiteral("/")), QStringLiteral("user"))
        .name(QStringLiteral("Xtream"))
        .password(secret)
        .ptr();
}

IptvProviderPtr m3uSource(const QString &url, const QString &id = QStringLiteral("m1"))
{
    return sources::m3u(id, url).name(QStringLiteral("Playlist")).ptr();
}

QJsonObject stream(int id, const QString &name, const QJsonValue &category, const QJsonValue &archive = {})
{
    QJsonObject s{{"stream_id", id}, {"name", name}, {"stream_icon", ""}, {"epg_channel_id", "epg." + name}};
    if (!category.isUndefined())
        s.insert("category_id", category);
    if (!archive.isUndefined())
        s.insert("tv_archive", archive);
    return s;
}

void serveXtream(FakeServer &server, const QJsonArray &categories, const QJsonArray &streams)
{
    server.on("GET", "/player_api.php", [categories, streams](const CapturedRequest &r) {
        const QString action = r.queryValue("action");
        if (action == QLatin1String("get_live_categories"))
            return FakeReply::json(categories);
        if (action == QLatin1String("get_live_streams"))
            return FakeReply::json(streams);
        return FakeReply::withStatus(400);
    });
}

QStringList names(const LineUp &channels)
{
    QStringList out;
    for (const Channel &c : channels)
        out << c.name;
    return out;
}

const QByteArray playlist = "#EXTM3U\r\n"
                            "#EXTINF:-1 tvg-id=\"bbc1\" tvg-logo=\"http://logo/1.png\" group-title=\"UK | News\",BBC News\r\n"
                            "http://streams/1.ts\r\n"
                            "#EXTINF:-1 group-title=\"Adult\",Late Night XXX\r\n"
                            "http://streams/2.ts\r\n"
                            "#EXTINF:-1 group-title=\"FR | Sport\",Sport Télé\r\n"
                            "http://streams/3.ts\r\n";

}  // namespace

class TestChannelLoading : public QObject
{
    Q_OBJECT

    FakeServer m_server;

private Q_SLOTS:
    void init() { m_server.clearRequests(); }

    void xtreamChannelsFromCategoriesAndStreams()
    {
        serveXtream(m_server,
                    QJsonArray{QJsonObject{{"category_id", "7"}, {"category_name", "News"}},
                               QJsonObject{{"category_name", "Unsorted"}}},
                    QJsonArray{stream(101, "One", "7", 1), stream(102, "Two", QJsonValue::Undefined),
                               stream(103, "Three", "99")});
        Fixture f;
        const IptvProviderPtr source = xtreamSource(m_server);
        auto result = f.channels(source);
        QVERIFY2(result.ok(), qPrintable(result.message()));
        const QList<Channel> channels = result.value().toList();
        QCOMPARE(names(channels), (QStringList{"One", "Two", "Three"}));
        QCOMPARE(channels[0].id, QStringLiteral("x1:101"));
        QCOMPARE(channels[0].providerId, QStringLiteral("x1"));
        QCOMPARE(channels[0].streamId, std::optional<qint64>(101));
        QCOMPARE(channels[0].url, m_server.url("/live/user/hunter2/101.ts"));
        QCOMPARE(channels[0].group, std::optional<QString>("News"));
        QVERIFY(channels[0].catchup);
        QVERIFY(!channels[0].logo);
        QCOMPARE(channels[0].epgChannelId, std::optional<QString>("epg.One"));
        QCOMPARE(channels[1].group, std::optional<QString>("Unsorted"));  // no id: the empty id's name
        QVERIFY(!channels[2].group);
        QCOMPARE(m_server.requests().size(), 2);
        QCOMPARE(m_server.requests()[0].queryValue("action"), QStringLiteral("get_live_categories"));

        // Cached per record; a new record of the same source loads again.
        QVERIFY(f.channels(source).ok());
        QCOMPARE(m_server.requests().size(), 2);
        QVERIFY(f.channels(xtreamSource(m_server)).ok());
        QCOMPARE(m_server.requests().size(), 4);
    }

    void catchupFromArchiveFlag_data()
    {
        QTest::addColumn<QJsonValue>("archive");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("catchup");
        QTest::newRow("1") << QJsonValue(1) << true << true;
        QTest::newRow("1.5") << QJsonValue(1.5) << true << true;
        QTest::newRow("2") << QJsonValue(2) << true << false;
        QTest::newRow("0") << QJsonValue(0) << true << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << true << false;
        QTest::newRow("decimal text \"1\"") << QJsonValue("1") << true << true;
        QTest::newRow("text \"yes\"") << QJsonValue("yes") << false << false;
    }
    void catchupFromArchiveFlag()
    {
        QFETCH(QJsonValue, archive);
        QFETCH(bool, loads);
        QFETCH(bool, catchup);
        serveXtream(m_server, {}, QJsonArray{stream(5, "Five", "1", archive)});
        Fixture f;
        const IptvProviderPtr source = xtreamSource(m_server);
        auto result = f.channels(source);
        QCOMPARE(result.ok(), loads);
        if (loads) {
            QCOMPARE(result.value().size(), 1);
            QCOMPARE(result.value()[0].catchup, catchup);
        } else {
            const auto state = f.container->read(channelsProvider(source));
            QVERIFY(state.hasError());
            QVERIFY(!state.isRetryable());  // a wrong type is not computed again
        }
    }

    void m3uChannelsFromPlaylist()
    {
        m_server.on("GET", "/list.m3u", FakeReply::text(playlist, 200, "audio/x-mpegurl"));
        Fixture f;
        auto result = f.channels(m3uSource(m_server.url("/list.m3u")));
        QVERIFY2(result.ok(), qPrintable(result.message()));
        const QList<Channel> channels = result.value().toList();
        QCOMPARE(names(channels), (QStringList{"BBC News", "Late Night XXX", QStringLiteral("Sport Télé")}));
        QCOMPARE(channels[0].id, QStringLiteral("m1:0"));
        QCOMPARE(channels[2].id, QStringLiteral("m1:2"));
        QCOMPARE(channels[0].url, QStringLiteral("http://streams/1.ts"));
        QCOMPARE(channels[0].logo, std::optional<QString>("http://logo/1.png"));
        QCOMPARE(channels[0].group, std::optional<QString>("UK | News"));
        QCOMPARE(channels[0].epgChannelId, std::optional<QString>("bbc1"));
        QVERIFY(!channels[0].streamId);
        QVERIFY(!channels[0].catchup);
    }

    void emptyPlaylistGivesNoChannels()
    {
        m_server.on("GET", "/empty.m3u", FakeReply::text(""));
        Fixture f;
        auto result = f.channels(m3uSource(m_server.url("/empty.m3u")));
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QVERIFY(result.value().isEmpty());
    }

    void otherKindsGiveNoChannelsAtOnce()
    {
        Fixture f;
        auto result = f.channels(SourceBuilder(ProviderKind::emby, "e1").server(m_server.url("/")).ptr());
        QVERIFY(result.ok());
        QVERIFY(result.value().isEmpty());
        QVERIFY(m_server.requests().isEmpty());
    }

    void missingValuesFailWithoutARequest_data()
    {
        QTest::addColumn<bool>("xtream");
        QTest::newRow("xtream without password") << true;
        QTest::newRow("m3u without URL") << false;
    }
    void missingValuesFailWithoutARequest()
    {
        QFETCH(bool, xtream);
        IptvProvider p = xtream ? *xtreamSource(m_server) : *m3uSource({});
        p.password.reset();
        p.m3uUrl.reset();
        const auto source = std::make_shared<const IptvProvider>(p);
        Fixture f;
        QVERIFY(f.channels(source).failed());
        const auto state = f.container->read(channelsProvider(source));
        QVERIFY(state.hasError());
        QVERIFY(!state.isRetryable());
        QVERIFY(m_server.requests().isEmpty());
    }

    void failuresAreRetriedAndRedacted_data()
    {
        QTest::addColumn<bool>("xtream");
        QTest::newRow("xtream") << true;
        QTest::newRow("m3u with credentials in its URL") << false;
    }
    void failuresAreRetriedAndRedacted()
    {
        QFETCH(bool, xtream);
        m_server.on("GET", "*", FakeReply::withStatus(500));
        const IptvProviderPtr source =
            xtream ? xtreamSource(m_server)
                   : m3uSource(m_server.url("/get.php?username=user&password=" + secret + "&type=m3u"));
        Fixture f;
        QVERIFY(f.channels(source).failed());
        const auto state = f.container->read(channelsProvider(source));
        QVERIFY(state.hasError());
        QVERIFY(state.isRetryable());
        QVERIFY(state.errorMessage().contains("500"));
        QVERIFY2(!state.errorMessage().contains(secret), qPrintable(state.errorMessage()));
    }

    // The parse and mapping of a list run on a worker, not on the thread that runs the window.
    void listsAreReadOffTheUiThread_data()
    {
        QTest::addColumn<bool>("xtream");
        QTest::addColumn<QStringList>("jobs");
        QTest::newRow("xtream") << true << QStringList{"xtream categories", "xtream live streams"};
        QTest::newRow("m3u") << false << QStringList{"m3u playlist"};
    }
    void listsAreReadOffTheUiThread()
    {
        QFETCH(bool, xtream);
        QFETCH(QStringList, jobs);
        serveXtream(m_server, QJsonArray{QJsonObject{{"category_id", "7"}, {"category_name", "News"}}},
                    QJsonArray{stream(101, "One", "7"), stream(102, "Two", "7")});
        m_server.on("GET", "/list.m3u", FakeReply::text(playlist, 200, "audio/x-mpegurl"));
        Fixture f;
        const BackgroundJobs seen;
        auto result = f.channels(xtream ? xtreamSource(m_server) : m3uSource(m_server.url("/list.m3u")));
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QCOMPARE(result.value().size(), xtream ? 2 : 3);
        QCOMPARE(BackgroundJobs::names(), jobs);
        QVERIFY(BackgroundJobs::allOff(QThread::currentThread()));
    }

    // Malformed text fails as an outside fault, not as a wrong shape, and is not computed again: the same
    // reply would only fail the same way.
    void malformedStreamsFailAsBefore()
    {
        m_server.on("GET", "/player_api.php", [](const CapturedRequest &r) {
            if (r.queryValue("action") == QLatin1String("get_live_streams"))
                return FakeReply::text("[{\"stream_id\": 1,", 200, "application/json");
            return FakeReply::json(QJsonArray{});
        });
        Fixture f;
        const IptvProviderPtr source = xtreamSource(m_server);
        QVERIFY(f.channels(source).failed());
        const auto state = f.container->read(channelsProvider(source));
        QVERIFY(state.hasError());
        QVERIFY(!state.isRetryable());
        QVERIFY(!state.errorMessage().isEmpty());
    }

    // Beside the byte cap, a line-up holds at most 2,000,000 entries: one more, made on the fly in either
    // form, fails before any channel is made, naming the source, and is not computed again.
    void lineupPastTheEntryLimitIsRefused_data()
    {
        QTest::addColumn<bool>("xtream");
        QTest::newRow("m3u") << false;
        QTest::newRow("xtream") << true;
    }
    void lineupPastTheEntryLimitIsRefused()
    {
        QFETCH(bool, xtream);
        constexpr int count = 2'000'001;
        if (xtream) {
            QByteArray streams = QByteArray("{\"stream_id\":1},").repeated(count);
            streams.chop(1);
            m_server.on("GET", "/player_api.php", [streams](const CapturedRequest &r) {
                if (r.queryValue("action") == QLatin1String("get_live_categories"))
                    return FakeReply::json(QJsonArray{});
                return FakeReply::text("[" + streams + "]", 200, "application/json");
            });
        } else {
            m_server.on("GET", "/big.m3u", FakeReply::text("#EXTM3U\n" + QByteArray("#EXTINF:-1,a\nh\n").repeated(count)));
        }
        Fixture f;
        const IptvProviderPtr source = xtream ? xtreamSource(m_server) : m3uSource(m_server.url("/big.m3u"));
        QVERIFY(f.channels(source).failed());
        const auto state = f.container->read(channelsProvider(source));
        QVERIFY(state.hasError());
        QVERIFY(!state.isRetryable());
        QCOMPARE(state.errorMessage(), QStringLiteral("The line-up of \"%1\" has more than 2,000,000 entries, the "
                                                      "most this application reads; is this the right address?")
                                           .arg(source->name));
    }

    // An address that answers with more than a playlist could hold (often a live stream's) fails on the
    // announced length, naming the limit and what to check, without the credentials of its URL.
    void oversizedPlaylistNamesTheLimit()
    {
        m_server.on("GET", "/get.php", FakeReply::text("#EXTM3U\n", 200, "video/mp2t")
                                           .withHeader("Content-Length", "400000000"));
        Fixture f;
        const IptvProviderPtr source =
            m3uSource(m_server.url("/get.php?username=user&password=" + secret + "&type=m3u"));
        auto result = f.channels(source);
        QVERIFY(result.failed());
        const auto state = f.container->read(channelsProvider(source));
        QVERIFY(state.hasError());
        QVERIFY2(state.errorMessage().contains("larger than 300 MB; is this a playlist address?"),
                 qPrintable(state.errorMessage()));
        QVERIFY2(!state.errorMessage().contains(secret), qPrintable(state.errorMessage()));
        QVERIFY(!state.isRetryable());
    }

    void visibleChannelsHideAdultAndApplyFilters()
    {
        m_server.on("GET", "/list.m3u", FakeReply::text(playlist));
        Fixture f;
        const IptvProviderPtr source = m3uSource(m_server.url("/list.m3u"));

        auto all = f.visible(source);
        QVERIFY2(all.ok(), qPrintable(all.message()));
        QCOMPARE(names(all.value()), (QStringList{"BBC News", QStringLiteral("Sport Télé")}));

        // Filters that would admit the adult channel still leave it out; a change recomputes the list.
        ChannelPrefs onlyAdult;
        onlyAdult.categories = {"adult"};
        QVERIFY(runTask(f.notifier(source->id)->replace(onlyAdult)).ok());
        QVERIFY(waitUntil([&] {
            const auto v = f.container->read(visibleChannelsProvider(source));
            return v.hasValue() && v.value()->isEmpty();
        }));

        ChannelPrefs onlyFrench;
        onlyFrench.languages = {"fr"};
        QVERIFY(runTask(f.notifier(source->id)->replace(onlyFrench)).ok());
        QVERIFY(waitUntil([&] {
            const auto v = f.container->read(visibleChannelsProvider(source));
            return v.hasValue() && names(*v.value()) == QStringList{QStringLiteral("Sport Télé")};
        }));

        ChannelPrefs hidden;
        hidden.hiddenChannels = {"m1:0"};
        QVERIFY(runTask(f.notifier(source->id)->replace(hidden)).ok());
        QVERIFY(waitUntil([&] {
            const auto v = f.container->read(visibleChannelsProvider(source));
            return v.hasValue() && names(*v.value()) == QStringList{QStringLiteral("Sport Télé")};
        }));

        QVERIFY(runTask(f.notifier(source->id)->reset()).ok());
        QVERIFY(waitUntil([&] {
            const auto v = f.container->read(visibleChannelsProvider(source));
            return v.hasValue() && v.value()->size() == 2;
        }));
    }

    void visibleChannelsFailWithCorruptFilters()
    {
        m_server.on("GET", "/list.m3u", FakeReply::text(playlist));
        Fixture f;
        f.prefs->setString("channel_prefs.m1", "[1, 2]");
        QVERIFY(f.visible(m3uSource(m_server.url("/list.m3u"))).failed());
        QVERIFY(f.channelPrefs("m1").failed());
        QCOMPARE(*f.prefs->getString("channel_prefs.m1"), QStringLiteral("[1, 2]"));  // nothing overwritten
        // Clearing is how the user gets past it.
        QVERIFY(runTask(f.notifier("m1")->reset()).ok());
        QCOMPARE(f.container->read(channelPrefsProvider("m1")).value(), std::optional<ChannelPrefs>(ChannelPrefs{}));
    }
};

class TestChannelPrefs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonRoundTripAndDefaults()
    {
        const ChannelPrefs empty = ChannelPrefs::fromJson(QJsonObject{});
        QCOMPARE(empty, ChannelPrefs{});
        QVERIFY(!empty.hasAnyFilter());
        QVERIFY(!ChannelPrefs{}.copyWith({}, {}, {}, {}, true).hasAnyFilter());  // setup alone filters nothing

        ChannelPrefs prefs;
        prefs.languages = {"fr", "en"};
        prefs.categories = {"sports"};
        prefs.hiddenGroups = {"XXX"};
        prefs.hiddenChannels = {"a:1"};
        prefs.setupCompleted = true;
        QVERIFY(prefs.hasAnyFilter());
        const QJsonObject json = prefs.toJson();
        QCOMPARE(json.value("languages").toArray(), (QJsonArray{"en", "fr"}));
        QCOMPARE(json.value("setupCompleted"), QJsonValue(true));
        QCOMPARE(ChannelPrefs::fromJson(json), prefs);

        QVERIFY_THROWS_EXCEPTION(ProgrammingError, ChannelPrefs::fromJson(QJsonObject{{"languages", "fr"}}));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError,
                                 ChannelPrefs::fromJson(QJsonObject{{"setupCompleted", "yes"}}));
    }

    void savedLocallyThenPushedWhateverTheProfile()
    {
        Fixture f;
        f.sync->signedIn = true;
        ChannelPrefs prefs;
        prefs.categories = {"news"};
        QVERIFY(runTask(f.notifier("p1")->replace(prefs)).ok());
        QCOMPARE(f.container->read(channelPrefsProvider("p1")).value(), std::optional<ChannelPrefs>(prefs));
        const auto stored = QJsonDocument::fromJson(f.prefs->getString("channel_prefs.p1")->toUtf8()).object();
        QCOMPARE(ChannelPrefs::fromJson(stored), prefs);
        QVERIFY(waitUntil([&] { return f.sync->pushed.size() == 1; }));
        QCOMPARE(f.sync->pushed[0].first, QStringLiteral("p1"));
        QCOMPARE(f.sync->pushed[0].second, prefs);

        f.sync->signedIn = false;
        f.restart();
        QCOMPARE(f.channelPrefs("p1").value(), prefs);
    }

    void storedInFieldOrderAndReadInAnyOrder()
    {
        Fixture f;
        ChannelPrefs prefs;
        prefs.languages = {"fr"};
        prefs.hiddenChannels = {"p1:7"};
        prefs.setupCompleted = true;
        QVERIFY(runTask(f.notifier("p1")->replace(prefs)).ok());
        QCOMPARE(jsonKeyOrders(f.prefs->getString("channel_prefs.p1")->toUtf8()),
                 (QList<QStringList>{{"languages", "categories", "hiddenGroups", "hiddenChannels", "setupCompleted"}}));

        // As older builds wrote it, keys sorted.
        f.prefs->setString("channel_prefs.p2", QJsonDocument(prefs.toJson()).toJson(QJsonDocument::Compact));
        QCOMPARE(jsonKeyOrders(f.prefs->getString("channel_prefs.p2")->toUtf8())[0].first(),
                 QStringLiteral("categories"));
        QCOMPARE(f.channelPrefs("p2").value(), prefs);
    }

    void markSetupCompletedOnlyOnce()
    {
        Fixture f;
        f.sync->signedIn = true;
        QVERIFY(runTask(f.notifier("p1")->markSetupCompleted()).ok());
        QVERIFY(f.container->read(channelPrefsProvider("p1")).value()->setupCompleted);
        QVERIFY(waitUntil([&] { return f.sync->pushed.size() == 1; }));
        const QString stored = *f.prefs->getString("channel_prefs.p1");

        QVERIFY(runTask(f.notifier("p1")->markSetupCompleted()).ok());
        QCOMPARE(f.sync->pushed.size(), 1);
        QCOMPARE(*f.prefs->getString("channel_prefs.p1"), stored);

        QVERIFY(runTask(f.notifier("p1")->reset()).ok());
        QVERIFY(!f.container->read(channelPrefsProvider("p1")).value()->setupCompleted);
    }

    void concurrentChangesRunInTurn()
    {
        Fixture f;
        ChannelPrefs first;
        first.languages = {"en"};
        auto notifier = f.notifier("p1");
        auto replace = notifier->replace(first);
        auto mark = notifier->markSetupCompleted();
        QVERIFY(runTask(std::move(replace)).ok());
        QVERIFY(runTask(std::move(mark)).ok());
        const ChannelPrefs result = *f.container->read(channelPrefsProvider("p1")).value();
        QCOMPARE(result.languages, QSet<QString>{"en"});
        QVERIFY(result.setupCompleted);
    }

    void pullOnLoadWhenSignedIn_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("pullFails");
        QTest::addColumn<bool>("cloudHasRecord");
        QTest::addColumn<QString>("expectedLanguage");
        QTest::newRow("signed out keeps local") << false << false << true << "en";
        QTest::newRow("cloud record wins") << true << false << true << "de";
        QTest::newRow("no cloud record keeps local") << true << false << false << "en";
        QTest::newRow("failing pull keeps local") << true << true << true << "en";
    }
    void pullOnLoadWhenSignedIn()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, pullFails);
        QFETCH(bool, cloudHasRecord);
        QFETCH(QString, expectedLanguage);
        Fixture f;
        f.sync->signedIn = signedIn;
        f.sync->pullFails = pullFails;
        if (cloudHasRecord) {
            ChannelPrefs cloud;
            cloud.languages = {"de"};
            f.sync->cloud = cloud;
        }
        f.prefs->setString("channel_prefs.p1", "{\"languages\":[\"en\"]}");
        f.restart();
        auto result = f.channelPrefs("p1");
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QCOMPARE(result.value().languages, QSet<QString>{expectedLanguage});
        const auto stored = QJsonDocument::fromJson(f.prefs->getString("channel_prefs.p1")->toUtf8()).object();
        QCOMPARE(ChannelPrefs::fromJson(stored).languages, QSet<QString>{expectedLanguage});
        QCOMPARE(f.sync->pulled.size(), signedIn ? 1 : 0);
    }

    void emptyCloudRecordClearsLocalFilters()
    {
        Fixture f;
        f.sync->signedIn = true;
        f.sync->cloud = ChannelPrefs{};
        f.prefs->setString("channel_prefs.p1", "{\"hiddenGroups\":[\"Kids\"],\"setupCompleted\":true}");
        QCOMPARE(f.channelPrefs("p1").value(), ChannelPrefs{});
    }
};

VELMORA_TEST_GUILESS_MAIN(TestChannelLoading, TestChannelPrefs)
#include "tst_channel_loading.moc"
