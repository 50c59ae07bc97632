// Sources, resume positions, line-up filters and subtitle settings changed while the account server
// fails: the change stands through the next pulls and reaches the server, and so another device, once
// the server is back.

#include "test_main.h"
#include "container_builder.h"
#include "data/account/sync/cloud_outbox.h"
#include "data/live/channel_prefs_notifier.h"
#include "data/playback/playback_notifier.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/sources/providers_notifier.h"
#include "fake_account_server.h"
#include "syncing_device.h"
#include "task_wait.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTest>

#include <functional>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kNone = QStringLiteral("(none)");
const QString kSourceId = QStringLiteral("s1");
const QString kItem = QStringLiteral("s1:vod:7");

using Action = std::function<bool(ProviderContainer &)>;
using LocalView = std::function<QString(ProviderContainer &)>;
using CloudView = std::function<QString(const FakeAccountServer &)>;

// One kind of data on its way to the account: the account's first copy, how a device builds the store,
// the change made while the server fails, and how the device and the server each show the value.
struct Kind
{
    QString collection;
    std::function<void(FakeAccountServer &, const QString &owner)> seed;
    Action load;
    Action change;
    LocalView local;
    CloudView cloud;
};

template<typename Provider>
bool loads(ProviderContainer &container, const Provider &provider)
{
    return runTask(container.readAsync(provider)).ok();
}

std::optional<QJsonObject> firstRecord(const FakeAccountServer &server, const QString &collection,
                                       const QString &field = {}, const QString &value = {})
{
    for (const QJsonObject &record : server.records(collection))
        if (field.isEmpty() || record.value(field).toString() == value)
            return record;
    return std::nullopt;
}

Kind sourceKind(Action change)
{
    return {
        .collection = "providers",
        .seed =
            [](FakeAccountServer &server, const QString &owner) {
                server.seed("providers", {{"owner", owner}, {"clientId", kSourceId}, {"name", "Old name"},
                                          {"kind", "xtream"}, {"server", "http://127.0.0.1:9"}, {"username", "u"},
                                          {"password", "p"}, {"connectionLimit", 2}, {"m3uUrl", ""}});
            },
        .load = [](ProviderContainer &c) { return loads(c, providersProvider); },
        .change = std::move(change),
        .local =
            [](ProviderContainer &c) {
                const auto state = c.read(providersProvider);
                if (const SourceList *list = state.valueOrNull())
                    for (const auto &source : *list)
                        if (source->id == kSourceId)
                            return source->name;
                return kNone;
            },
        .cloud =
            [](const FakeAccountServer &server) {
                const auto record = firstRecord(server, "providers", "clientId", kSourceId);
                return record ? record->value("name").toString() : kNone;
            },
    };
}

Kind positionKind(Action change)
{
    return {
        .collection = "playback_positions",
        .seed =
            [](FakeAccountServer &server, const QString &owner) {
                server.seed("playback_positions", {{"owner", owner}, {"key", kItem}, {"title", "Film"},
                                                   {"positionMs", 60'000}, {"durationMs", 600'000}});
            },
        .load = [](ProviderContainer &c) { return loads(c, playbackProvider); },
        .change = std::move(change),
        .local =
            [](ProviderContainer &c) {
                const auto state = c.read(playbackProvider);
                const PlaybackPositions *positions = state.valueOrNull();
                if (!positions || !positions->contains(kItem))
                    return kNone;
                return QString::number(positions->value(kItem).positionSeconds);
            },
        .cloud =
            [](const FakeAccountServer &server) {
                const auto record = firstRecord(server, "playback_positions", "key", kItem);
                return record ? QString::number(record->value("positionMs").toInteger() / 1000) : kNone;
            },
    };
}

// The writes the server was sent to a collection's records.
qsizetype writesTo(const FakeAccountServer &server, const QString &collection)
{
    qsizetype writes = 0;
    for (const CapturedRequest &request : server.http().requests())
        if (request.method != "GET" && request.path.startsWith("/api/collections/" + collection + "/records"))
            ++writes;
    return writes;
}

QString hiddenChannels(const QJsonObject &data)
{
    QStringList ids;
    for (const QJsonValue &id : data.value("hiddenChannels").toArray())
        ids.append(id.toString());
    return ids.join(',');
}

}  // namespace

Q_DECLARE_METATYPE(Kind)

class TestStoreOutboxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { CloudOutbox::backOff.base = std::chrono::milliseconds(50); }

    void offlineChangeSurvivesTheNextPullAndReachesTheServer_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");

        QTest::newRow("source edited")
            << sourceKind([](ProviderContainer &c) {
                   const auto state = c.read(providersProvider);
                   IptvProvider edited = *state.valueOrNull()->first();
                   edited.name = "New name";
                   return runTask(c.notifier(providersProvider)->updateProvider(edited)).ok();
               })
            << "Old name" << "New name";
        QTest::newRow("source removed")
            << sourceKind([](ProviderContainer &c) {
                   return runTask(c.notifier(providersProvider)->remove(kSourceId)).ok();
               })
            << "Old name" << kNone;
        QTest::newRow("position saved")
            << positionKind([](ProviderContainer &c) {
                   const PlaybackPosition position{.positionSeconds = 300, .durationSeconds = 600,
                                                   .updatedAtMs = QDateTime::currentMSecsSinceEpoch(),
                                                   .title = "Film", .seriesKey = std::nullopt};
                   return runTask(c.notifier(playbackProvider)->save(kItem, position)).ok();
               })
            << "60" << "300";
        QTest::newRow("position cleared")
            << positionKind([](ProviderContainer &c) {
                   return runTask(c.notifier(playbackProvider)->clear(kItem)).ok();
               })
            << "60" << kNone;
        QTest::newRow("line-up")
            << Kind{.collection = "channel_prefs",
                    .seed =
                        [](FakeAccountServer &server, const QString &owner) {
                            server.seed("channel_prefs", {{"owner", owner}, {"providerId", kSourceId},
                                                          {"data", QJsonObject{{"hiddenChannels", QJsonArray{"old"}}}}});
                        },
                    .load = [](ProviderContainer &c) { return loads(c, channelPrefsProvider(kSourceId)); },
                    .change =
                        [](ProviderContainer &c) {
                            ChannelPrefs prefs;
                            prefs.hiddenChannels = {"new"};
                            prefs.setupCompleted = true;
                            return runTask(c.notifier(channelPrefsProvider(kSourceId))->replace(prefs)).ok();
                        },
                    .local =
                        [](ProviderContainer &c) {
                            const auto state = c.read(channelPrefsProvider(kSourceId));
                            const ChannelPrefs *prefs = state.valueOrNull();
                            return prefs ? hiddenChannels(prefs->toJson()) : kNone;
                        },
                    .cloud =
                        [](const FakeAccountServer &server) {
                            const auto record = firstRecord(server, "channel_prefs", "providerId", kSourceId);
                            return record ? hiddenChannels(record->value("data").toObject()) : kNone;
                        }}
            << "old" << "new";
        QTest::newRow("subtitle settings")
            << Kind{.collection = "subtitle_prefs",
                    .seed =
                        [](FakeAccountServer &server, const QString &owner) {
                            server.seed("subtitle_prefs", {{"owner", owner}, {"data", QJsonObject{{"fontSize", 20}}}});
                        },
                    .load = [](ProviderContainer &c) { return loads(c, subtitlePrefsProvider); },
                    .change =
                        [](ProviderContainer &c) {
                            return runTask(c.notifier(subtitlePrefsProvider)->setFontSize(32)).ok();
                        },
                    .local =
                        [](ProviderContainer &c) {
                            const auto state = c.read(subtitlePrefsProvider);
                            const SubtitlePrefs *prefs = state.valueOrNull();
                            return prefs ? QString::number(prefs->fontSize) : kNone;
                        },
                    .cloud =
                        [](const FakeAccountServer &server) {
                            const auto record = firstRecord(server, "subtitle_prefs");
                            return record ? QString::number(record->value("data")["fontSize"].toDouble()) : kNone;
                        }}
            << "20" << "32";
    }

    void offlineChangeSurvivesTheNextPullAndReachesTheServer()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, before);
        QFETCH(QString, after);

        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        kind.seed(server, alice);
        ContainerBuilder setup;
        setup.withAccountServer(server).signedInAs(server, alice);
        auto device = setup.build();
        QVERIFY(kind.load(*device));
        QCOMPARE(kind.local(*device), before);

        const QString records = "/api/collections/" + kind.collection + "/*";
        server.fail("*", records, 500);
        QVERIFY(kind.change(*device));
        QCOMPARE(kind.local(*device), after);
        QTest::qWait(200);
        QCOMPARE(kind.cloud(server), before);

        // A restart while the server still fails, then one once it is back: the pull of its older copy
        // takes nothing of the change back.
        device.reset();
        device = setup.build();
        QVERIFY(kind.load(*device));
        QCOMPARE(kind.local(*device), after);
        server.clearFaults();
        device.reset();
        device = setup.build();
        QVERIFY(kind.load(*device));
        QCOMPARE(kind.local(*device), after);

        // Confirmed by the device, not only stored by the server: a device gone before the reply sends again.
        QVERIFY(waitUntil([&] { return kind.cloud(server) == after && outboxesEmpty(*setup.prefs()); }));
        ContainerBuilder otherSetup;
        otherSetup.withAccountServer(server).signedInAs(server, alice);
        auto other = otherSetup.build();
        QVERIFY(kind.load(*other));
        QCOMPARE(kind.local(*other), after);
        // Confirmed, the change is sent no more.
        server.http().clearRequests();
        device.reset();
        device = setup.build();
        QVERIFY(kind.load(*device));
        QCOMPARE(kind.local(*device), after);
        QCOMPARE(writesTo(server, kind.collection), 0);
    }

    // A source removed on device B leaves device A at its next merge, with its keychain entries, unless A
    // changed it meanwhile: then A's change brings it back to the account and to B.
    void aSourceRemovedOnOneDeviceLeavesTheOther_data()
    {
        QTest::addColumn<int>("onA");  // 0: left alone, 1: edited, 2: edited while the server is down
        QTest::addRow("left alone on A") << 0;
        QTest::addRow("edited on A meanwhile") << 1;
        QTest::addRow("edited on A while the server is down") << 2;
    }
    void aSourceRemovedOnOneDeviceLeavesTheOther()
    {
        QFETCH(int, onA);
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        for (const QString id : {"s1", "s2"})
            server.seed("providers", {{"owner", alice}, {"clientId", id}, {"name", "Source " + id}, {"kind", "xtream"},
                                      {"server", "http://127.0.0.1:9/" + id}, {"username", "u"}, {"password", "pw-" + id},
                                      {"connectionLimit", 2}, {"m3uUrl", ""}});
        ContainerBuilder aSetup;
        ContainerBuilder bSetup;
        for (ContainerBuilder *setup : {&aSetup, &bSetup})
            setup->withAccountServer(server).signedInAs(server, alice);
        const auto sourceNames = [](ProviderContainer &c) {
            const auto list = runTask(c.readAsync(providersProvider));
            QStringList names;
            if (list.ok())
                for (const auto &source : list.value())
                    names << source->name;
            return names;
        };
        auto a = aSetup.build();
        QCOMPARE(sourceNames(*a), (QStringList{"Source s1", "Source s2"}));
        QCOMPARE(aSetup.credentials()->entries().value("providers.s1.password"), QString("pw-s1"));
        {
            auto b = bSetup.build();
            QCOMPARE(sourceNames(*b), (QStringList{"Source s1", "Source s2"}));
            QVERIFY(runTask(b->notifier(providersProvider)->remove("s1")).ok());
            QVERIFY(waitUntil([&] { return outboxesEmpty(*bSetup.prefs()); }));
        }
        QVERIFY(!firstRecord(server, "providers", "clientId", "s1"));

        if (onA == 2)
            server.setDown(true);
        if (onA > 0) {
            const auto state = a->read(providersProvider);
            IptvProvider edited = *state.valueOrNull()->first();
            edited.name = "Edited on A";
            QVERIFY(runTask(a->notifier(providersProvider)->updateProvider(edited)).ok());
        }
        if (onA == 2) {
            a.reset();
            a = aSetup.build();
            QCOMPARE(sourceNames(*a), (QStringList{"Edited on A", "Source s2"}));
            server.setDown(false);
        }
        const QStringList expected = onA == 0 ? QStringList{"Source s2"} : QStringList{"Edited on A", "Source s2"};
        QVERIFY(waitUntil([&] { return outboxesEmpty(*aSetup.prefs()); }));
        for (int start = 0; start < 2; ++start) {
            a.reset();
            a = aSetup.build();
            QCOMPARE(sourceNames(*a), expected);
        }
        QCOMPARE(aSetup.credentials()->entries().contains("providers.s1.password"), onA > 0);
        QCOMPARE(bool(firstRecord(server, "providers", "clientId", "s1")), onA > 0);
        // Back on B after the sources it kept.
        const QStringList onB = onA == 0 ? QStringList{"Source s2"} : QStringList{"Source s2", "Edited on A"};
        for (int start = 0; start < 2; ++start) {
            auto b = bSetup.build();
            QCOMPARE(sourceNames(*b), onB);
        }
    }
    // Two devices change the line-up of one source, the second while the server fails: what each hid
    // stays hidden and what one showed again stays shown, on both and in the account.
    void lineUpChangesOfTwoDevicesBothStay()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        server.seed("channel_prefs", {{"owner", alice}, {"providerId", kSourceId},
                                      {"data", QJsonObject{{"hiddenGroups", QJsonArray{"Old"}}}}});
        ContainerBuilder aSetup;
        ContainerBuilder bSetup;
        for (ContainerBuilder *setup : {&aSetup, &bSetup})
            setup->withAccountServer(server).signedInAs(server, alice);
        auto a = aSetup.build();
        auto b = bSetup.build();
        const auto hide = [](ProviderContainer &c, const QString &shown, const QString &hidden) {
            auto prefs = runTask(c.readAsync(channelPrefsProvider(kSourceId)));
            if (!prefs.ok())
                return false;
            ChannelPrefs changed = prefs.value();
            changed.hiddenGroups.remove(shown);
            changed.hiddenGroups.insert(hidden);
            return runTask(c.notifier(channelPrefsProvider(kSourceId))->replace(changed)).ok();
        };
        QVERIFY(runTask(b->readAsync(channelPrefsProvider(kSourceId))).ok());
        QVERIFY(hide(*a, "Old", "A"));
        QVERIFY(waitUntil([&] { return outboxesEmpty(*aSetup.prefs()); }));
        server.fail("*", "/api/collections/channel_prefs/*", 500);
        QVERIFY(hide(*b, {}, "B"));
        QTest::qWait(200);
        server.clearFaults();
        QVERIFY(waitUntil([&] { return outboxesEmpty(*bSetup.prefs()); }));

        const QSet<QString> expected{"A", "B"};
        const auto record = firstRecord(server, "channel_prefs", "providerId", kSourceId);
        QVERIFY(record);
        QCOMPARE(ChannelPrefs::fromJson(record->value("data").toObject()).hiddenGroups, expected);
        for (ContainerBuilder *setup : {&aSetup, &bSetup}) {
            a.reset();
            b.reset();
            auto device = setup->build();
            const auto prefs = runTask(device->readAsync(channelPrefsProvider(kSourceId)));
            QVERIFY(prefs.ok());
            QCOMPARE(prefs.value().hiddenGroups, expected);
        }
    }
};

VELMORA_TEST_GUILESS_MAIN(TestStoreOutboxes)
#include "tst_store_outboxes.moc"
