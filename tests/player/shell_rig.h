#pragma once

// The routed shell's players on real clips over loopback, with the real broker on a fake account server: a
// window whose routed area holds the full player ("/play"), the profiles page ("/profiles") and the mini
// player above them. A stream is brought to a moment of its life (before its lease, opening, waiting for its
// first picture, the engine waiting for data, stalled by the session's own check, playing, failed, ended; on
// the full player also a zap's next lease on its way and the zap cover up), something is pressed, and the
// surface that holds the stream afterwards is checked: it plays the channel it names, or says why not, and
// the account holds exactly the leases it should.

#include "../broker/broker_fixture.h"
#include "data/account/sync/scrobble_repo.h"
#include "data/player/mini_player_notifier.h"
#include "data/player/playback_session.h"
#include "data/store/pref_keys.h"
#include "fake_server.h"
#include "platform/media/media_player.h"
#include "player_fixture.h"
#include "task_wait.h"
#include "ui/router/route_registry.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/player/player_screen.h"
#include "ui/screens/profiles/profiles_screen.h"
#include "ui/shell/mini_player_overlay.h"
#include "ui/widgets/snack_bar_host.h"

#include <QFile>
#include <QJsonDocument>
#include <QStackedWidget>
#include <QTest>

namespace velmora::test {

enum class Moment {
    beforeLease,
    opening,
    waitingForPicture,
    buffering,  // the engine's own wait for data
    stalled,    // the session's check: the position stands still while the engine says it plays
    playing,
    failed,
    ended,
    nextLease,  // full player: a zap's next lease is on its way, the channel left plays on
    zapCover,   // full player: the zap's next channel opens under the cover
};

}  // namespace velmora::test

Q_DECLARE_METATYPE(velmora::test::Moment)

namespace velmora::test {

inline const char *momentName(Moment moment)
{
    switch (moment) {
    case Moment::beforeLease:
        return "before the lease";
    case Moment::opening:
        return "opening";
    case Moment::waitingForPicture:
        return "waiting for the picture";
    case Moment::buffering:
        return "buffering";
    case Moment::stalled:
        return "stalled";
    case Moment::playing:
        return "playing";
    case Moment::failed:
        return "failed";
    case Moment::ended:
        return "ended";
    case Moment::nextLease:
        return "next lease on its way";
    case Moment::zapCover:
        return "zap cover up";
    }
    return "";
}

inline constexpr Moment kMoments[] = {Moment::beforeLease, Moment::opening, Moment::waitingForPicture,
                                      Moment::buffering,   Moment::stalled, Moment::playing,
                                      Moment::failed,      Moment::ended,   Moment::nextLease,
                                      Moment::zapCover};

// The moments of a zap exist on the full player only.
inline bool zapsAt(Moment moment)
{
    return moment == Moment::nextLease || moment == Moment::zapCover;
}

// Where the engine, or the session for it, waits for data: the surface holding the stream shows its spinner.
inline bool engineWaitsAt(Moment moment)
{
    return moment == Moment::buffering || moment == Moment::stalled;
}

// A test's table of every moment, one row each; without zaps, the moments any surface has.
inline void addMoments(bool withZaps = true)
{
    QTest::addColumn<Moment>("moment");
    for (const Moment moment : kMoments) {
        if (withZaps || !zapsAt(moment))
            QTest::addRow("%s", momentName(moment)) << moment;
    }
}

// What the stream of a moment is: 1, 2 and 9 play the clip, 7 answers only after a while, 3 is no video,
// 4 breaks off after a second, 5 sends half and then nothing for 8 s, 6 never answers, 8 sends a second's
// worth and then nothing for longer than a test. A zap's moments start on 1.
inline qint64 streamFor(Moment moment)
{
    switch (moment) {
    case Moment::opening:
    case Moment::waitingForPicture:
        return 7;
    case Moment::buffering:
    case Moment::stalled:
        return 8;
    case Moment::failed:
        return 3;
    case Moment::ended:
        return 4;
    default:
        return 1;
    }
}

// The channel a zap's moment heads to.
inline qint64 zapTargetFor(Moment moment)
{
    return moment == Moment::zapCover ? 7 : 2;
}

// The stopped stream's words are the same on both surfaces.
inline const QString kStopped = QStringLiteral("The stream stopped.");

struct ShellRig
{
    Household home;
    FakeServer media;
    std::unique_ptr<Device> device;
    QWidget window;
    SnackBarHost *snacks = new SnackBarHost(&window);
    QStackedWidget *area = new QStackedWidget(&window);
    MiniPlayerOverlay *overlay = nullptr;
    std::unique_ptr<Router> router;

    explicit ShellRig(int limit = 5, PlaybackTiming miniTiming = {})
    {
        for (const int id : {1, 2, 9})
            media.serveFile(QStringLiteral("/live/ua/pw-ua/%1.ts").arg(id), kClipTs, "video/mp2t");
        media.serveFile(QStringLiteral("/movie/ua/pw-ua/42.mp4"), kFilm, "video/mp4");
        QFile clip(kClipTs);
        const QByteArray whole = clip.open(QIODevice::ReadOnly) ? clip.readAll() : QByteArray();
        media.on("GET", QStringLiteral("/live/ua/pw-ua/7.ts"),
                 FakeReply::text(whole, 200, "video/mp2t").after(std::chrono::milliseconds(1500)));
        media.on("GET", QStringLiteral("/live/ua/pw-ua/3.ts"), FakeReply::text("this is no video at all"));
        media.on("GET", QStringLiteral("/live/ua/pw-ua/4.ts"), FakeReply::text(whole.left(120'000), 200, "video/mp2t"));
        media.on("GET", QStringLiteral("/live/ua/pw-ua/5.ts"),
                 FakeReply::text(whole, 200, "video/mp2t").streamed(whole.size() / 2, std::chrono::seconds(8), false));
        media.on("GET", QStringLiteral("/live/ua/pw-ua/6.ts"), FakeReply::hang());
        media.on("GET", QStringLiteral("/live/ua/pw-ua/8.ts"),
                 FakeReply::text(whole, 200, "video/mp2t").streamed(whole.size() / 4, std::chrono::seconds(30), false));
        device = home.device({xtreamAccount(QStringLiteral("A"), media.url(), QStringLiteral("ua"), limit)});
        window.resize(1280, 800);
        area->resize(1280, 800);
        overlay = new MiniPlayerOverlay(container(), area, miniTiming);
        RouteRegistry registry({routes::root.path, routes::play.path, routes::profiles.path});
        registry.add(routes::root, [] { return new QWidget; });
        registry.add(routes::play, [this](const Channel &c) { return new PlayerScreen(container(), c); });
        registry.add(routes::profiles, [this] { return new ProfilesScreen(container(), true); });
        router = std::make_unique<Router>(registry.take(), area);
        Router::attach(area, router.get());
        router->go(routes::root);
        window.show();
    }
    ~ShellRig()
    {
        clearMini();
        router.reset();
    }

    [[nodiscard]] ProviderContainer &container() const { return *device->container; }
    [[nodiscard]] Channel live(qint64 streamId) const
    {
        const QString path = QStringLiteral("/live/ua/pw-ua/%1.ts").arg(streamId);
        return liveChannel(QStringLiteral("A"), streamId, media.url(path));
    }
    [[nodiscard]] Channel film() const { return testFilm(media.url(QStringLiteral("/movie/ua/pw-ua/42.mp4"))); }
    [[nodiscard]] PlayerScreen *fullPlayer() const { return qobject_cast<PlayerScreen *>(router->currentPage()); }
    void showMini(const Channel &channel) const { container().notifier(miniPlayerProvider)->show(channel); }
    void clearMini() const { container().notifier(miniPlayerProvider)->clear(); }
    // The account server takes this long to answer the next lease request.
    void holdNextLease(std::chrono::milliseconds wait)
    {
        home.server.delay("POST", QStringLiteral("/api/collections/connection_leases/*"), wait, 1);
    }
    // Holds the next lease long enough for a press to land before it, when that is the moment tried.
    void holdNextLeaseFor(Moment moment)
    {
        if (moment == Moment::beforeLease)
            holdNextLease(std::chrono::milliseconds(600));
    }
    // The watching events the account holds for channelId, in the order they came.
    [[nodiscard]] QList<QJsonObject> eventsOf(const QString &channelId) const
    {
        QList<QJsonObject> events;
        for (const QJsonObject &record : home.server.records(kScrobblesCollection)) {
            if (record.value("channelId").toString() == channelId)
                events.append(record);
        }
        return events;
    }
    [[nodiscard]] QList<QJsonObject> startsOf(const QString &channelId) const
    {
        QList<QJsonObject> starts = eventsOf(channelId);
        starts.removeIf([](const QJsonObject &event) { return event.value("action").toString() != "start"; });
        return starts;
    }
    // The resume positions the store holds for profile, by item id; none while it holds none.
    [[nodiscard]] QJsonObject storedPositions(const QString &profile) const
    {
        const std::optional<QJsonDocument> stored =
            device->prefs->getJson(prefkeys::playbackPositions.of(profile), JsonShape::Object);
        return stored ? stored->object() : QJsonObject();
    }
};

// Whether the page shows its buffering spinner now, or within the spinner's grace.
inline bool showsSpinner(const PlayerScreen *page)
{
    using namespace std::chrono_literals;
    return waitUntil([page] { return page->findChild<QWidget *>(QStringLiteral("playerBuffering"))->isVisible(); },
                     PlayerScreen::kSpinnerGrace + 1500ms);
}

// Whether the engine plays the stream of channel, read from the engine itself.
inline bool enginePlays(const PlaybackSession &playback, const Channel &channel)
{
    const std::shared_ptr<MediaPlayer> &engine = playback.player();
    return engine && engine->propertyText("path").endsWith(QStringLiteral("/%1.ts").arg(channel.streamId.value_or(0)));
}

// Brings the stream held by playback to moment; failure reads what its surface says.
inline bool reach(Moment moment, const PlaybackSession &playback, const std::function<QString()> &failure)
{
    using namespace std::chrono_literals;
    switch (moment) {
    case Moment::beforeLease:
        return !playback.lease().has_value();
    case Moment::opening:
        return waitUntil([&] { return playback.lease().has_value(); }) && !playback.hasShownPicture();
    case Moment::waitingForPicture:
        return waitUntil([&] { return playback.lease() && !playback.player()->isOpening(); })
               && !playback.hasShownPicture();
    case Moment::buffering:
        return waitUntil([&] { return playback.hasShownPicture() && playback.player()->state().buffering; }, 8s);
    case Moment::stalled:
        // An engine that does not pause for its cache says it plays while nothing comes: only the session's
        // own check sees the wait.
        if (!runTask(playback.player()->setProperty("cache-pause", QStringLiteral("no"))).ok())
            return false;
        return waitUntil(
            [&] { return playback.hasShownPicture() && playback.isStalled() && !playback.player()->state().buffering; },
            8s);
    case Moment::playing:
        return waitUntil([&] { return playback.hasShownPicture() && playback.player()->state().position > 300ms; }, 8s);
    case Moment::failed:
        return waitUntil([&] { return !failure().isEmpty(); }, 8s) && failure() != kStopped;
    case Moment::ended:
        return waitUntil([&] { return failure() == kStopped; }, 8s);
    case Moment::nextLease:
    case Moment::zapCover:
        break;
    }
    return false;
}

// The channel the full player plays at moment.
inline Channel channelAt(Moment moment, const ShellRig &rig)
{
    return rig.live(zapsAt(moment) ? zapTargetFor(moment) : streamFor(moment));
}

// Opens the full player and brings it to moment; null when it does not get there.
inline PlayerScreen *fullPlayerAt(Moment moment, ShellRig &rig)
{
    using namespace std::chrono_literals;
    rig.holdNextLeaseFor(moment);
    rig.router->push(routes::play, rig.live(streamFor(moment)));
    PlayerScreen *page = rig.fullPlayer();
    const auto failure = [page] { return page->errorText(); };
    if (!zapsAt(moment))
        return reach(moment, page->playback(), failure) ? page : nullptr;
    if (!reach(Moment::playing, page->playback(), failure))
        return nullptr;
    // Within the broker's own budget: an attempt it gives up on is cleaned up on the server.
    if (moment == Moment::nextLease)
        rig.holdNextLease(500ms);
    page->playLiveChannel(channelAt(moment, rig));
    if (moment == Moment::nextLease)
        return !page->playback().lease() && page->pictureCovered() ? page : nullptr;
    return reach(Moment::opening, page->playback(), failure) && page->pictureCovered() ? page : nullptr;
}

// What an engine that a surface has let go of goes on reporting, at once, before the surface is deleted.
inline void reportOn(MediaPlayer &engine)
{
    using namespace std::chrono_literals;
    for (const bool buffering : {true, false}) {
        Q_EMIT engine.bufferingChanged(buffering);
        Q_EMIT engine.positionChanged(1s);
        Q_EMIT engine.durationChanged(0ms);
    }
}

// The surface holding channel after a press at moment: a stream that could play plays it, under one lease of
// the account; one that failed or ended fails or ends again in words, holding none.
inline bool settles(Moment moment, const ShellRig &rig, const PlaybackSession &playback,
                    const std::function<QString()> &failure, const Channel &channel)
{
    using namespace std::chrono_literals;
    switch (moment) {
    case Moment::failed:
        return waitUntil([&] { return !failure().isEmpty() && rig.home.leases().isEmpty(); }, 8s);
    case Moment::ended:
        return waitUntil([&] { return failure() == kStopped && rig.home.leases().isEmpty(); }, 8s);
    default:
        break;
    }
    // One lease, the holder's own: a late one of the surface that let go is gone.
    const bool played = waitUntil(
        [&] {
            const QList<QJsonObject> leases = rig.home.leases();
            return playback.hasShownPicture() && enginePlays(playback, channel) && playback.lease()
                   && leases.size() == 1
                   && leases.first().value("id").toString() == playback.lease()->id.value_or(QString());
        },
        10s);
    if (!played)
        qWarning("%s: picture %d, engine %s, leases %d, held %s, failure '%s'", momentName(moment),
                 playback.hasShownPicture(),
                 playback.player() ? qPrintable(playback.player()->propertyText("path")) : "none",
                 int(rig.home.leases().size()), playback.lease() ? "yes" : "no", qPrintable(failure()));
    return played && failure().isEmpty();
}

}  // namespace velmora::test
