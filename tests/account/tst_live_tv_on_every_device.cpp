// The account's Live TV on the devices of one household: one copy of one id on every device, whatever the
// order and the way they sign in and whatever the account server does meanwhile; where copies were made all
// the same, every device keeps the same one and what each device made on the others still shows on it.

#include "test_main.h"
#include "account_fixture.h"
#include "data/account/auth/app_user_auth.h"
#include "data/account/auth/auth_notifier.h"
#include "data/account/provisioning/sign_on_state.h"
#include "data/account/sync/cloud_outbox.h"
#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "data/live/channel_prefs_notifier.h"
#include "data/playback/playback_notifier.h"
#include "data/player/channel_track_overrides_notifier.h"
#include "data/sources/providers_notifier.h"
#include "fake_server.h"
#include "record_fields.h"
#include "source_builder.h"
#include "syncing_device.h"
#include "task_wait.h"

#include <QDateTime>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

const QString kEmail = QStringLiteral("alice@example.com");
const QString kPassword = QStringLiteral("pw-alice");
const QString kProvidersRecords = QStringLiteral("/api/collections/providers/records");

enum class Way { Onboarding, Settings, Phone };
enum class Server { Healthy, Failing, Down };

// Each device its own clock a little apart, so copies made at once never share an id by chance.
class SkewedClock final : public Clock
{
public:
    explicit SkewedClock(qint64 skewMs) : m_skewMs(skewMs) {}
    [[nodiscard]] qint64 nowMs() const override { return Clock::nowMs() + m_skewMs; }

private:
    qint64 m_skewMs;
};

// The account, and the live-TV panel it provisions.
struct Household
{
    FakeAccountServer server;
    FakeServer panel;
    QString alice;

    Household()
    {
        panel.on("GET", "/player_api.php",
                 FakeReply::json(QJsonObject{{"user_info", QJsonObject{{"auth", 1}}}}));
        alice = server.addUser(kEmail, kPassword,
                               FakeAccountServer::Provisioning{.xtreamServer = panel.url(), .xtreamUser = "bob",
                                                               .xtreamPass = "pw-live", .libraryEnabled = false}
                                   .fields());
    }
    void fail()
    {
        for (const QString collection : {"providers", "favorites", "recents", "playback_positions", "channel_prefs"})
            server.fail("*", "/api/collections/" + collection + "/*", 500);
    }
    void heal()
    {
        server.clearFaults();
        server.setDown(false);
    }
    // The copies of the Live TV the account holds.
    [[nodiscard]] QStringList liveCopies() const
    {
        QStringList ids;
        for (const QJsonObject &record : server.records("providers"))
            if (record.value("kind").toString() == "xtream")
                ids << record.value("clientId").toString();
        return ids;
    }
};

QStringList sorted(QStringList ids)
{
    ids.sort();
    return ids;
}

// One computer of the household: its stores outlive its restarts, as on disk.
struct Device
{
    Household &home;
    int number;
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;

    Device(Household &household, int n) : home(household), number(n)
    {
        setup.withAccountServer(home.server).withClock(std::make_shared<SkewedClock>(n * 1000));
        start();
    }

    // A start of the application: the hub's provisioning and the stores the screens build.
    void start()
    {
        container.reset();
        container = setup.build();
        (void)runTask(retryProvisioning(*container));
        touch();
    }
    void touch() const
    {
        (void)runTask(container->readAsync(favoritesProvider));
        (void)runTask(container->readAsync(recentsProvider));
        (void)runTask(container->readAsync(playbackProvider));
        (void)runTask(container->readAsync(channelTrackOverridesProvider));
        for (const QString &id : liveIds())
            (void)runTask(container->readAsync(channelPrefsProvider(id)));
    }
    [[nodiscard]] QStringList liveIds() const
    {
        QStringList ids;
        const auto list = runTask(container->readAsync(providersProvider));
        if (list.ok())
            for (const auto &source : list.value())
                if (source->kind == ProviderKind::xtream)
                    ids << source->id;
        return ids;
    }

    // Signs in; the server's state applies from then on, down included from the moment the sign-in looks
    // for the account's copy.
    bool signIn(Way way, Server server)
    {
        if (server == Server::Failing)
            home.fail();
        if (way == Way::Settings) {
            const bool ok = runTask(container->notifier(authProvider)->signIn(kEmail, kPassword)).ok();
            // No provisioning until the hub's at the next start. Started while the server is down, the hub
            // has only the account record kept here, which holds no password: no copy of its own is made,
            // and the account's comes once the server is back.
            if (server == Server::Down) {
                home.server.setDown(true);
                start();
                if (!liveIds().isEmpty())
                    return false;
                home.server.setDown(false);
            }
            start();
            return ok;
        }
        const qsizetype looks = home.server.http().count("GET", kProvidersRecords);
        if (server == Server::Down)
            home.server.delay("GET", kProvidersRecords, 300ms, 1);
        auto signing = startSignIn(way);
        if (server == Server::Down) {
            if (!waitUntil([&] { return home.server.http().count("GET", kProvidersRecords) > looks; }))
                return false;
            home.server.setDown(true);
        }
        const bool ok = runTask(std::move(signing)).ok();
        touch();
        return ok;
    }
    [[nodiscard]] QCoro::Task<SignOnResult> startSignIn(Way way) const
    {
        const auto signOn = container->notifier(signOnStateProvider);
        if (way == Way::Phone)
            return signOn->adoptPairingToken(home.server.tokenFor(home.alice));
        return signOn->signInWithPassword(kEmail, kPassword);
    }

    // A favourite, a recent, a position, a line-up (a group hidden, set-up done) and a track choice on the
    // Live TV this device shows.
    bool makeThings() const
    {
        const QStringList live = liveIds();
        if (live.size() != 1)
            return false;
        const QString id = live.first();
        const QString n = QString::number(number);
        const PlaybackPosition position{.positionSeconds = 60 * number, .durationSeconds = 3600,
                                        .updatedAtMs = QDateTime::currentMSecsSinceEpoch(), .title = "Film " + n,
                                        .seriesKey = std::nullopt};
        auto lineUp = runTask(container->readAsync(channelPrefsProvider(id)));
        if (!lineUp.ok())
            return false;
        ChannelPrefs prefs = lineUp.value();
        prefs.hiddenGroups.insert("Group " + n);
        prefs.setupCompleted = true;
        return runTask(container->notifier(favoritesProvider)->toggle(id + ":" + n)).ok()
            && runTask(container->notifier(recentsProvider)->push(id + ":1" + n)).ok()
            && runTask(container->notifier(playbackProvider)->save(id + ":vod:" + n, position)).ok()
            && runTask(container->notifier(channelPrefsProvider(id))->replace(prefs)).ok()
            && runTask(container->notifier(channelTrackOverridesProvider)->setAudio(id + ":" + n, "deu")).ok();
    }

    // What is missing of what the devices made on the Live TV kept; empty when all of it shows.
    [[nodiscard]] QString missing(const QString &kept, const QList<int> &makers) const
    {
        const QStringList live = liveIds();
        if (live != QStringList{kept})
            return QStringLiteral("device %1 shows Live TV %2, not %3").arg(number).arg(live.join(','), kept);
        QStringList favorites;
        QStringList recents;
        QStringList positions;
        QStringList groups;
        for (const int maker : makers) {
            const QString n = QString::number(maker);
            favorites << kept + ":" + n;
            recents << kept + ":1" + n;
            positions << kept + ":vod:" + n;
            groups << "Group " + n;
        }
        const auto shownFavorites = container->read(favoritesProvider);
        const auto shownRecents = container->read(recentsProvider);
        const auto shownPositions = container->read(playbackProvider);
        const auto lineUp = container->read(channelPrefsProvider(kept));
        const auto overrides = container->read(channelTrackOverridesProvider);
        if (!shownFavorites.valueOrNull() || sorted(*shownFavorites.valueOrNull()) != sorted(favorites))
            return QStringLiteral("device %1: favourites %2").arg(number).arg(
                shownFavorites.valueOrNull() ? shownFavorites.valueOrNull()->join(',') : "none");
        for (const QString &id : std::as_const(recents))
            if (!shownRecents.valueOrNull() || !shownRecents.valueOrNull()->contains(id))
                return QStringLiteral("device %1: no recent %2").arg(number).arg(id);
        for (const QString &key : std::as_const(positions))
            if (!shownPositions.valueOrNull() || !shownPositions.valueOrNull()->contains(key))
                return QStringLiteral("device %1: no position %2").arg(number).arg(key);
        if (!lineUp.valueOrNull() || !lineUp.valueOrNull()->setupCompleted
            || !lineUp.valueOrNull()->hiddenGroups.contains(QSet<QString>(groups.cbegin(), groups.cend())))
            return QStringLiteral("device %1: line-up %2").arg(number).arg(
                lineUp.valueOrNull() ? QStringList(lineUp.valueOrNull()->hiddenGroups.cbegin(),
                                                   lineUp.valueOrNull()->hiddenGroups.cend())
                                           .join(',')
                                     : "none");
        // Track choices stay on the machine that made them.
        if (makers.contains(number)
            && (!overrides.valueOrNull() || !findTrackOverride(*overrides.valueOrNull(), kept + ":" + QString::number(number))))
            return QStringLiteral("device %1: no track choice").arg(number);
        return {};
    }
};

// Starts every device again until each has sent all it holds, twice over, as a household's next days would.
void settle(const std::vector<std::unique_ptr<Device>> &devices)
{
    for (int round = 0; round < 2; ++round)
        for (const auto &device : devices) {
            device->start();
            QVERIFY2(waitUntil([&] { return outboxesEmpty(*device->setup.prefs()); }),
                     qPrintable(QStringLiteral("device %1 still has changes to send").arg(device->number)));
        }
}

// The one copy every device shows, once every device shows the same and the account holds only it.
void expectOneCopyWithEverything(const Household &home, const std::vector<std::unique_ptr<Device>> &devices,
                                 const QList<int> &makers)
{
    QCOMPARE(home.liveCopies().size(), qsizetype(1));
    const QString kept = home.liveCopies().first();
    for (const auto &device : devices) {
        device->start();
        QString missing;
        const bool shows = waitUntil([&] {
            missing = device->missing(kept, makers);
            return missing.isEmpty();
        });
        QVERIFY2(shows, qPrintable(missing));
    }
    QStringList favorites;
    for (const int maker : makers)
        favorites << kept + ":" + QString::number(maker);
    QCOMPARE(sorted(field(home.server.records("favorites"), "channelId")), favorites);
}

}  // namespace

Q_DECLARE_METATYPE(Server)

class TestLiveTvOnEveryDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { CloudOutbox::backOff.base = std::chrono::milliseconds(50); }

    // Device 1 signs in on the onboarding page, device 2 in Settings, device 3 with a phone; each makes its
    // things on the Live TV before the next signs in. The first to sign in finds the server healthy, the
    // later ones find it in the row's state until they have made their things and started once more.
    void everyDeviceEndsWithOneLiveTvOfOneId_data()
    {
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<bool>("firstTwoAtOnce");
        QTest::addColumn<Server>("server");
        for (const auto &[serverName, server] : {std::pair{"healthy", Server::Healthy},
                                                 std::pair{"failing", Server::Failing}, std::pair{"down", Server::Down}}) {
            QTest::addRow("one after the other, server %s", serverName) << QList<int>{1, 2, 3} << false << server;
            QTest::addRow("the other way round, server %s", serverName) << QList<int>{3, 2, 1} << false << server;
            QTest::addRow("two at once, then one, server %s", serverName) << QList<int>{1, 2, 3} << true << server;
        }
    }
    void everyDeviceEndsWithOneLiveTvOfOneId()
    {
        QFETCH(QList<int>, order);
        QFETCH(bool, firstTwoAtOnce);
        QFETCH(Server, server);
        Household home;
        std::vector<std::unique_ptr<Device>> devices;
        for (int n = 1; n <= 3; ++n)
            devices.push_back(std::make_unique<Device>(home, n));
        const auto device = [&](int n) -> Device & { return *devices[n - 1]; };
        const auto wayOf = [](int n) { return n == 1 ? Way::Onboarding : n == 2 ? Way::Settings : Way::Phone; };

        qsizetype next = 0;
        if (firstTwoAtOnce) {
            // Neither finds the other's copy: both make one, and the account holds two.
            home.server.delay("POST", kProvidersRecords, 300ms, 2);
            auto first = device(order[0]).startSignIn(wayOf(order[0]));
            auto second = device(order[1]).startSignIn(wayOf(order[1]));
            QVERIFY(runTask(std::move(first)).ok());
            QVERIFY(runTask(std::move(second)).ok());
            for (int i = 0; i < 2; ++i) {
                device(order[i]).touch();
                QVERIFY(device(order[i]).makeThings());
            }
            QVERIFY(waitUntil([&] { return home.liveCopies().size() == 2; }));
            next = 2;
        }
        for (; next < order.size(); ++next) {
            Device &d = device(order[next]);
            const Server state = next == 0 ? Server::Healthy : server;
            QVERIFY(d.signIn(wayOf(order[next]), state));
            QVERIFY2(d.makeThings(), qPrintable(QStringLiteral("device %1").arg(d.number)));
            if (state != Server::Healthy) {
                d.start();
                QTest::qWait(200);
                home.heal();
            }
            QVERIFY(waitUntil([&] { return outboxesEmpty(*d.setup.prefs()); }));
        }

        settle(devices);
        if (QTest::currentTestFailed())
            return;
        expectOneCopyWithEverything(home, devices, {1, 2, 3});
    }

    // Two current installs that each added the account's panel before signing in, each with its favourite,
    // recent, position, line-up and track choice on it: they sign in one after the other in Settings, the
    // second with the server in the row's state. One copy stays, and all of both shows on it everywhere.
    void twoInstallsWithTheSamePanelKeepOneCopy_data()
    {
        QTest::addColumn<Server>("server");
        QTest::addRow("server healthy") << Server::Healthy;
        QTest::addRow("server failing") << Server::Failing;
        QTest::addRow("server down") << Server::Down;
    }
    void twoInstallsWithTheSamePanelKeepOneCopy()
    {
        QFETCH(Server, server);
        Household home;
        std::vector<std::unique_ptr<Device>> devices;
        for (int n = 1; n <= 2; ++n) {
            auto install = std::make_unique<Device>(home, n);
            // The panel as each install added it, in its own hand.
            const QString id = QStringLiteral("xt_%1").arg(1'700'000'000'000 + n);
            install->setup.withSources({sources::xtream(id, n == 1 ? home.panel.url() : home.panel.url() + "/", "Bob")
                                            .name("My panel")
                                            .password("pw-live")});
            install->start();
            QVERIFY(install->makeThings());
            devices.push_back(std::move(install));
        }
        for (const auto &install : devices) {
            const Server state = install->number == 1 ? Server::Healthy : server;
            if (state == Server::Failing)
                home.fail();
            QVERIFY(runTask(install->container->notifier(authProvider)->signIn(kEmail, kPassword)).ok());
            if (state == Server::Down)
                home.server.setDown(true);
            install->start();
            if (state != Server::Healthy) {
                QTest::qWait(200);
                install->start();
                home.heal();
            }
            QVERIFY(waitUntil([&] { return outboxesEmpty(*install->setup.prefs()); }));
        }
        settle(devices);
        if (QTest::currentTestFailed())
            return;
        expectOneCopyWithEverything(home, devices, {1, 2});
    }

    // Installs that already hold two copies, each with favourites on both and listed in either order: the
    // copy the account made first stays on both, with every favourite.
    void installsHoldingTwoCopiesKeepTheSameOne()
    {
        Household home;
        const QList<IptvProvider> copies{
            sources::xtream("xt_100", home.panel.url(), "bob").name("Live TV").password("pw-live"),
            sources::xtream("xt_200", home.panel.url(), "bob").name("Live TV").password("pw-live")};
        for (const IptvProvider &copy : copies)
            home.server.seed("providers", {{"owner", home.alice}, {"clientId", copy.id}, {"name", copy.name},
                                           {"kind", "xtream"}, {"server", *copy.server}, {"username", "bob"},
                                           {"password", "pw-live"}, {"connectionLimit", 5}, {"m3uUrl", ""}});
        std::vector<std::unique_ptr<Device>> devices;
        for (int n = 1; n <= 2; ++n) {
            auto install = std::make_unique<Device>(home, n);
            install->setup.signedInAs(home.server, home.alice)
                .withSources(n == 1 ? copies : QList<IptvProvider>{copies[1], copies[0]});
            install->setup.prefs()->setString("favorites.default",
                                              QStringLiteral(R"(["xt_100:%1","xt_200:%1"])").arg(n));
            devices.push_back(std::move(install));
        }
        settle(devices);
        for (const auto &install : devices) {
            install->start();
            QCOMPARE(install->liveIds(), QStringList{"xt_100"});
            QVERIFY(waitUntil([&] {
                const auto shown = install->container->read(favoritesProvider);
                return shown.valueOrNull() && sorted(*shown.valueOrNull()) == QStringList{"xt_100:1", "xt_100:2"};
            }));
        }
        QCOMPARE(home.liveCopies(), QStringList{"xt_100"});
        QCOMPARE(sorted(field(home.server.records("favorites"), "channelId")), (QStringList{"xt_100:1", "xt_100:2"}));
    }

    // The hub's provisioning while the onboarding sign-in provisions (the account signed in, its sources
    // not yet looked up): one run, one copy, and every caller gets the account.
    void signInAndTheHubAtOnceMakeOneCopy()
    {
        Household home;
        Device device(home, 1);
        home.server.delay("GET", kProvidersRecords, 300ms, 1);
        const auto signOn = device.container->notifier(signOnStateProvider);
        auto signingIn = signOn->signInWithPassword(kEmail, kPassword);
        const auto auth = runTask(device.container->readAsync(appUserAuthProvider)).value();
        QVERIFY(waitUntil([&] { return auth->client()->authStore().isValid(); }));
        auto hub = retryProvisioning(*device.container);
        auto again = retryProvisioning(*device.container);
        const auto signedIn = runTask(std::move(signingIn));
        QVERIFY2(signedIn.ok(), qPrintable(signedIn.message()));
        QCOMPARE(signedIn.value().user.email, kEmail);
        for (auto *task : {&hub, &again}) {
            const auto result = runTask(std::move(*task));
            QVERIFY2(result.ok(), qPrintable(result.message()));
            // Signed out when the hub asked, or the sign-in's result: never one emptied by another caller.
            QVERIFY(!result.value() || result.value()->user.email == kEmail);
        }
        QVERIFY(runTask(retryProvisioning(*device.container)).ok());
        QCOMPARE(device.liveIds().size(), qsizetype(1));
        QVERIFY(waitUntil([&] { return outboxesEmpty(*device.setup.prefs()); }));
        QCOMPARE(home.liveCopies(), device.liveIds());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestLiveTvOnEveryDevice)
#include "tst_live_tv_on_every_device.moc"
