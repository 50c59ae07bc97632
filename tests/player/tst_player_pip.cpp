// Picture-in-picture from the full player, with the host's own controller (headless) in the process and a
// panel that counts the connections open to the stream: one viewer holds one connection at every moment.
// The page's engine lets go before the host opens the stream, keeps its lease meanwhile, and plays again
// where the host stopped (a live channel at its live edge), or where it was when the host refuses or fails.

#include "test_main.h"
#include "data/pip/pip_bridge.h"
#include "pip_controller.h"
#include "pip_window.h"
#include "shell_rig.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

enum class PipEnd { exitButton, windowClosed, hostRefuses, hostCannotPlay };

}  // namespace

Q_DECLARE_METATYPE(PipEnd)

class TestPlayerPip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }
    void cleanupTestCase() { QTest::qWait(300); }

    void oneViewerOneConnection_data()
    {
        QTest::addColumn<bool>("film");
        QTest::addColumn<PipEnd>("end");
        QTest::newRow("film, Exit PiP") << true << PipEnd::exitButton;
        QTest::newRow("live channel, window closed") << false << PipEnd::windowClosed;
        QTest::newRow("film, the host refuses") << true << PipEnd::hostRefuses;
        QTest::newRow("live channel, the host cannot play it") << false << PipEnd::hostCannotPlay;
    }
    void oneViewerOneConnection()
    {
        QFETCH(bool, film);
        QFETCH(PipEnd, end);
        ShellRig rig;
        // Both streams come at a viewer's pace, so every reader holds its connection while it plays.
        QFile filmFile(kFilm);
        QVERIFY(filmFile.open(QIODevice::ReadOnly));
        const QByteArray filmBytes = filmFile.readAll();
        rig.media.on("GET", QStringLiteral("/movie/ua/pw-ua/42.mp4"), [filmBytes](const CapturedRequest &request) {
            FakeReply reply = FakeServer::fileReply(request, filmBytes, "video/mp4");
            return reply.streamed(8 * 1024, 100ms);
        });
        QFile clip(kClipTs);
        QVERIFY(clip.open(QIODevice::ReadOnly));
        const QByteArray whole = clip.readAll();
        rig.media.on("GET", QStringLiteral("/live/ua/pw-ua/1.ts"),
                     FakeReply::text(whole, 200, "video/mp2t").streamed(whole.size() / 25, 200ms, false));
        Channel channel = film ? rig.film() : rig.live(1);
        if (end == PipEnd::hostCannotPlay)
            channel.url = rig.media.url(QStringLiteral("/live/ua/pw-ua/gone.ts"));
        const QString stream = film ? QStringLiteral("/movie/ua/pw-ua/42") : QStringLiteral("/live/ua/pw-ua/1.");
        rig.media.watchConnections(stream);

        auto *root = new QWidget;
        host::PipController host(root, true);
        if (end == PipEnd::hostRefuses)
            delete root;
        QSignalSpy hostEvents(&PipBridge::events(), &PipEvents::event);
        rig.router->push(routes::play, channel);
        PlayerScreen *page = rig.fullPlayer();
        PlaybackSession &playback = page->playback();
        const std::shared_ptr<MediaPlayer> engine = playback.player();
        QVERIFY(waitUntil([&] { return playback.hasShownPicture() && engine->state().position > 500ms; }, 10s));
        QCOMPARE(rig.media.openConnections(stream), 1);
        auto *button = page->findChild<QToolButton *>(QStringLiteral("playerPip"));
        QVERIFY(waitUntil([&] { return button->isVisible(); }));

        button->click();
        const auto stoppedAt = engine->state().position;
        if (end == PipEnd::exitButton || end == PipEnd::windowClosed) {
            QVERIFY(waitUntil([&] { return host.isShown() && button->toolTip() == QStringLiteral("Exit PiP"); }, 10s));
            // The host reads the stream alone; the page keeps its engine, its lease and its place.
            QTest::qWait(300);
            QCOMPARE(rig.media.openConnections(stream), 1);
            QCOMPARE(rig.media.mostConnections(stream), 1);
            QVERIFY(playback.isSuspended());
            QCOMPARE(engine->propertyText("idle-active"), QStringLiteral("yes"));
            QCOMPARE(playback.player(), engine);
            QVERIFY(playback.lease());
            QCOMPARE(rig.home.leases().size(), 1);
            if (end == PipEnd::exitButton)
                button->click();
            else
                host.window()->close();
        }

        const auto hostStopped = [&]() -> std::optional<std::chrono::milliseconds> {
            for (const QList<QVariant> &event : hostEvents) {
                const auto pip = event.first().value<PipEvent>();
                if (pip.kind == PipEventKind::didStop)
                    return std::chrono::milliseconds(pip.positionMs);
            }
            return std::nullopt;
        };
        const bool hostPlayed = end == PipEnd::exitButton || end == PipEnd::windowClosed;
        if (hostPlayed)
            QVERIFY(waitUntil([&] { return hostStopped().has_value(); }, 5s));
        else
            QVERIFY(waitUntil([&] { return rig.snacks->isShowing(); }, 10s));
        QVERIFY(!playback.isSuspended());

        // The page plays again: an item with an end where the host stopped (or where it stood when the host
        // refused), a live channel at its live edge, which is where the new connection begins.
        const std::chrono::milliseconds from = hostPlayed ? *hostStopped() : stoppedAt;
        QVERIFY(waitUntil([&] { return engine->state().playing && engine->state().position > 0ms; }, 10s));
        const std::chrono::milliseconds resumed = engine->state().position;
        if (film)
            QVERIFY2(resumed >= from - 500ms && resumed < from + 2500ms,
                     qPrintable(QStringLiteral("%1 from %2").arg(resumed.count()).arg(from.count())));
        else
            QVERIFY2(resumed < from, qPrintable(QStringLiteral("%1 from %2").arg(resumed.count()).arg(from.count())));
        QVERIFY(waitUntil([&] { return engine->state().position > resumed + 300ms; }, 10s));
        QVERIFY(page->errorText().isEmpty());
        QCOMPARE(button->toolTip(), QStringLiteral("Picture-in-Picture"));
        if (end == PipEnd::hostRefuses)
            QCOMPARE(rig.snacks->message(), QStringLiteral("PiP failed: no root view"));
        if (end == PipEnd::hostCannotPlay)
            QVERIFY(rig.snacks->message().startsWith(QStringLiteral("PiP failed: ")));
        QCOMPARE(rig.media.openConnections(stream), 1);
        QCOMPARE(rig.media.mostConnections(stream), 1);
        QCOMPARE(rig.home.leases().size(), 1);
        if (end != PipEnd::hostRefuses)
            delete root;
    }
};

VELMORA_TEST_MAIN(TestPlayerPip)
#include "tst_player_pip.moc"
