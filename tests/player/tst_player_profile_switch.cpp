// Another profile takes over while a film plays, the way the command palette does it ("/profiles" over the
// player, a tile picked) and the way deleting the profile in use does it, at each moment of the film's life:
// its position, watching events and recents land in the profile that watched, nothing in the one that takes
// over, and the position last saved is the one of the moment of the switch.

#include "test_main.h"
#include "data/profiles/profiles_notifier.h"
#include "pip_rig.h"
#include "shown_dialog.h"
#include "ui/models/tile_list_model.h"
#include "ui/screens/profiles/profile_edit_dialog.h"
#include "ui/widgets/confirm_dialog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

enum class FilmMoment { beforeLease, opening, playing, paused, failed, inTheMiniPlayer, inPictureInPicture };

const QString kMe = QStringLiteral("default");
const QString kKids = QStringLiteral("p_kid");
const QString kFilmPath = QStringLiteral("/movie/ua/pw-ua/42.mp4");
// Where the film was left last time, long before this run.
constexpr qint64 kStoredAtMs = 1'600'000'000'000;
constexpr qint64 kStoredAtSeconds = 40;

QStringList recentsOf(const ShellRig &rig, const QString &profile)
{
    QStringList ids;
    const QJsonArray stored =
        QJsonDocument::fromJson(rig.device->prefs->getString("recents." + profile).value_or("").toUtf8()).array();
    for (const QJsonValue &id : stored)
        ids.append(id.toString());
    return ids;
}

bool lastEventSent(const ShellRig &rig, const QString &channelId)
{
    for (const QJsonObject &event : rig.eventsOf(channelId)) {
        const QString action = event.value("action").toString();
        if (action == "stop" || action == "finish")
            return true;
    }
    return false;
}

// Me and Kids; the film stands at 40 s for watcher, and watcher is current.
void household(ShellRig &rig, const QString &watcher)
{
    rig.device->prefs->setString("profiles.v1",
                                 R"([{"id":"default","name":"Me"},{"id":"p_kid","name":"Kids","emoji":"🦊"}])");
    const QJsonObject stored{{"p", kStoredAtSeconds}, {"d", 120}, {"t", kStoredAtMs}, {"n", "The Film"}};
    rig.device->prefs->setString("playback_positions." + watcher,
                                 QString::fromUtf8(QJsonDocument(QJsonObject{{"A:vod:42", stored}}).toJson()));
    if (!runTask(rig.container().notifier(currentProfileIdProvider)->set(watcher)).ok())
        qWarning("the profile was not set");
}

// The film on the full player, resumed from its stored place and playing on from there.
bool resumedAndPlaying(const PlayerScreen *page)
{
    const PlaybackSession &playback = page->playback();
    return waitUntil(
        [&] {
            return playback.hasShownPicture() && playback.player()->state().playing
                   && playback.player()->state().position > std::chrono::seconds(kStoredAtSeconds) + 500ms;
        },
        10s);
}

// Brings the film to moment; false when it does not get there.
bool reachFilm(FilmMoment moment, ShellRig &rig, host::PipController &host)
{
    const PlayerScreen *page = rig.fullPlayer();
    const PlaybackSession &playback = page->playback();
    switch (moment) {
    case FilmMoment::beforeLease:
        return !playback.lease() && waitUntil([&] { return recentsOf(rig, kMe).contains(rig.film().id); });
    case FilmMoment::opening:
        return waitUntil([&] { return playback.lease().has_value(); }) && !playback.hasShownPicture();
    case FilmMoment::failed:
        return waitUntil([&] { return !page->errorText().isEmpty(); }, 10s);
    case FilmMoment::playing:
        return resumedAndPlaying(page);
    case FilmMoment::paused:
        if (!resumedAndPlaying(page))
            return false;
        playback.player()->pause();
        return waitUntil([&] { return !playback.player()->state().playing; });
    case FilmMoment::inTheMiniPlayer:
        if (!resumedAndPlaying(page))
            return false;
        controlButton(page, QStringLiteral("playerMini"))->click();
        return waitUntil([&] { return rig.overlay->isVisible() && rig.overlay->player()->state().playing; });
    case FilmMoment::inPictureInPicture:
        if (!resumedAndPlaying(page) || !waitUntil([&] { return pipButton(page)->isVisible(); }))
            return false;
        pipButton(page)->click();
        return waitUntil([&] { return host.isShown(); }, 10s);
    }
    return false;
}

// "/profiles" over whatever is shown, the tile picked, and the way back home, as after every switch.
bool pickOnTheProfilesPage(ShellRig &rig, const QString &profile)
{
    rig.router->push(routes::profiles);
    auto *screen = qobject_cast<ProfilesScreen *>(rig.router->currentPage());
    if (!screen || !waitUntil([&] { return screen->tiles()->rowOf(profile) >= 0; }))
        return false;
    screen->activate(profile);
    return waitUntil([&] {
        return rig.container().read(currentProfileIdProvider) == profile
               && rig.router->paths() == QStringList{QStringLiteral("/")};
    });
}

}  // namespace

Q_DECLARE_METATYPE(FilmMoment)

class TestPlayerProfileSwitch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }
    void cleanupTestCase() { QTest::qWait(300); }

    void switchingProfile_data()
    {
        QTest::addColumn<FilmMoment>("moment");
        QTest::newRow("before the lease") << FilmMoment::beforeLease;
        QTest::newRow("opening") << FilmMoment::opening;
        QTest::newRow("playing") << FilmMoment::playing;
        QTest::newRow("paused") << FilmMoment::paused;
        QTest::newRow("failed") << FilmMoment::failed;
        QTest::newRow("in the mini player") << FilmMoment::inTheMiniPlayer;
        QTest::newRow("in picture-in-picture") << FilmMoment::inPictureInPicture;
    }
    void switchingProfile()
    {
        QFETCH(FilmMoment, moment);
        ShellRig rig;
        household(rig, kMe);
        QWidget root;
        host::PipController host(&root, true);
        if (moment == FilmMoment::beforeLease)
            rig.holdNextLeaseFor(Moment::beforeLease);
        if (moment == FilmMoment::opening) {
            QFile film(kFilm);
            QVERIFY(film.open(QIODevice::ReadOnly));
            rig.media.on("GET", kFilmPath, FakeReply::text(film.readAll(), 200, "video/mp4").after(3s));
        }
        if (moment == FilmMoment::failed)
            rig.media.on("GET", kFilmPath, FakeReply::text("this is no video at all"));
        const Channel film = rig.film();
        rig.router->push(routes::play, film);
        QVERIFY(reachFilm(moment, rig, host));
        // Time watched in the window counts for the profile that watched.
        const qint64 windowOpenedAt =
            rig.fullPlayer() ? rig.fullPlayer()->playback().player()->state().position.count() / 1000 : 0;
        if (moment == FilmMoment::inPictureInPicture)
            QTest::qWait(2500);

        // The time of the last save tells which save it was; the hand-over to the mini player saved before.
        rig.home.clock->advance(60'000);
        const qint64 switchedAtMs = rig.home.clock->nowMs();
        const PlayerScreen *page = rig.fullPlayer();
        const qint64 playedTo = page ? page->playback().player()->state().position.count() / 1000 : 0;
        QVERIFY(pickOnTheProfilesPage(rig, kKids));

        QVERIFY(waitUntil([&] { return lastEventSent(rig, film.id); }));
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty() && !host.window(); }));
        QVERIFY(rig.overlay->isHidden());
        // Anything late for the profile that took over would have landed by now.
        QTest::qWait(300);
        QVERIFY(!rig.storedPositions(kKids).contains(film.id));
        QVERIFY(!recentsOf(rig, kKids).contains(film.id));
        QVERIFY(recentsOf(rig, kMe).contains(film.id));
        for (const QJsonObject &event : rig.eventsOf(film.id))
            QCOMPARE(event.value("profile").toString(), kMe);

        const QJsonObject mine = rig.storedPositions(kMe).value(film.id).toObject();
        const qint64 savedAt = mine.value("t").toInteger();
        const qint64 saved = mine.value("p").toInteger();
        switch (moment) {
        case FilmMoment::beforeLease:
        case FilmMoment::opening:
        case FilmMoment::failed:
            // Nothing was watched: the place stored before stands.
            QCOMPARE(savedAt, kStoredAtMs);
            QCOMPARE(saved, kStoredAtSeconds);
            break;
        case FilmMoment::inTheMiniPlayer:
            // The mini player keeps no positions: the full player's last save, made as it handed over, stands.
            QVERIFY(savedAt > kStoredAtMs && savedAt < switchedAtMs);
            break;
        case FilmMoment::playing:
        case FilmMoment::paused:
            QCOMPARE(savedAt, switchedAtMs);
            QVERIFY2(qAbs(saved - playedTo) <= 1, qPrintable(QStringLiteral("saved %1 s").arg(saved)));
            break;
        case FilmMoment::inPictureInPicture:
            // Saved as the switch came, where the window had got to, past where the page handed over.
            QCOMPARE(savedAt, switchedAtMs);
            QVERIFY2(saved > windowOpenedAt, qPrintable(QStringLiteral("saved %1 s, handed over at %2 s").arg(saved).arg(windowOpenedAt)));
            break;
        }
    }

    // The profile in use is deleted while it watches: what it watched goes with it, and the profile that takes
    // its place (and its cloud copy) gets nothing.
    void deletingTheWatchingProfile()
    {
        ShellRig rig;
        household(rig, kKids);
        const Channel film = rig.film();
        rig.router->push(routes::play, film);
        QVERIFY(resumedAndPlaying(rig.fullPlayer()));

        rig.router->push(routes::profiles);
        auto *screen = qobject_cast<ProfilesScreen *>(rig.router->currentPage());
        QVERIFY(screen && waitUntil([&] { return screen->tiles()->rowOf(kKids) >= 0; }));
        const QList<Profile> profiles = rig.container().read(profilesProvider).valueOr({});
        screen->edit(profiles.last());
        auto *editor = shownDialog<ProfileEditDialog>();
        QVERIFY(editor);
        editor->deleteButton()->click();
        auto *confirm = shownDialog<ConfirmDialog>();
        QVERIFY(confirm);
        confirm->confirmButton()->click();
        QVERIFY(waitUntil([&] {
            return rig.container().read(currentProfileIdProvider) == kMe
                   && rig.router->paths() == QStringList{QStringLiteral("/")};
        }));

        QVERIFY(waitUntil([&] { return lastEventSent(rig, film.id); }));
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
        QTest::qWait(300);
        QVERIFY(!rig.device->prefs->contains("playback_positions." + kKids));
        QVERIFY(!rig.storedPositions(kMe).contains(film.id));
        QVERIFY(!recentsOf(rig, kMe).contains(film.id));
        for (const QJsonObject &record : rig.home.server.records(QStringLiteral("playback_positions")))
            QVERIFY(record.value("key").toString() != film.id);
        for (const QJsonObject &event : rig.eventsOf(film.id))
            QCOMPARE(event.value("profile").toString(), kKids);
    }
};

VELMORA_TEST_MAIN(TestPlayerProfileSwitch)
#include "tst_player_profile_switch.moc"
