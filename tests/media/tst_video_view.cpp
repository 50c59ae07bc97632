// The video view on xcb (Xvfb, llvmpipe): real frames of the test pattern through the render API.

#include "test_main.h"
#include "fake_server.h"
#include "task_wait.h"
#include "test_paths.h"

#include "data/player/tracked_players.h"
#include "platform/media/media_player.h"
#include "platform/media/video_surface.h"
#include "platform/media/video_view.h"

#include <QImage>
#include <QVBoxLayout>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

QString clip()
{
    return QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.mp4");
}

// Share of pixels that are clearly not black.
double litShare(const QImage &image)
{
    if (image.isNull())
        return 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 lit = 0;
    for (int y = 0; y < rgb.height(); y += 2)
        for (int x = 0; x < rgb.width(); x += 2) {
            const QRgb p = rgb.pixel(x, y);
            if (qRed(p) + qGreen(p) + qBlue(p) > 90)
                ++lit;
        }
    return double(lit) / (double((rgb.height() + 1) / 2) * double((rgb.width() + 1) / 2));
}

bool showsFrames(QWidget *widget)
{
    return waitUntil([&] { return litShare(widget->grab().toImage()) > 0.3; }, 5s);
}

struct Window
{
    QWidget top;
    VideoSurface *surface = new VideoSurface(&top);
    Window()
    {
        auto *layout = new QVBoxLayout(&top);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(surface);
        top.resize(640, 360);
        top.show();
    }
};

}  // namespace

class TestVideoView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        MediaPlayer::setExtraCreationOptions({{"ao", "null"}, {"hwdec", "no"}});
    }

    void cleanup() { QVERIFY(runTask(m_players.disposeAll()).ok()); }

    void rendersTestPattern()
    {
        MediaPlayer player;
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.top));
        QVERIFY(window.surface->videoView());
        QVERIFY(litShare(window.top.grab().toImage()) < 0.05);

        window.surface->setPlayer(&player);
        QVERIFY(window.surface->videoView()->isRendering());
        QVERIFY(waitUntil([&] { return player.propertyText("vo") == QStringLiteral("libmpv"); }));
        QVERIFY(runTask(player.open(clip())).ok());
        QVERIFY(waitUntil([&] { return player.state().position > 500ms; }, 10s));
        QVERIFY(showsFrames(&window.top));
        QCOMPARE(player.state().videoSize, QSize(640, 360));

        window.surface->setPlayer(nullptr);
        QVERIFY(!window.surface->videoView()->isRendering());
        QVERIFY(waitUntil([&] { return player.propertyText("vo") == QStringLiteral("null"); }));
        QVERIFY(player.state().playing);
    }

    void attachedBeforeShown()
    {
        MediaPlayer player;
        QWidget top;
        auto *surface = new VideoSurface(&top);
        surface->setPlayer(&player);
        QVERIFY(!surface->videoView()->isRendering());
        QVERIFY(runTask(player.open(clip())).ok());
        top.resize(320, 180);
        surface->resize(320, 180);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        QVERIFY(waitUntil([&] { return surface->videoView()->isRendering(); }));
        QVERIFY(showsFrames(&top));
    }

    void reparentedIntoAnotherWindow()
    {
        MediaPlayer player;
        Window first;
        first.surface->setPlayer(&player);
        QVERIFY(runTask(player.open(clip())).ok());
        QVERIFY(showsFrames(&first.top));

        QWidget second;
        auto *layout = new QVBoxLayout(&second);
        layout->setContentsMargins(0, 0, 0, 0);
        second.resize(480, 270);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        layout->addWidget(first.surface);
        first.surface->show();
        QVERIFY(waitUntil([&] { return first.surface->videoView()->isRendering(); }));
        QVERIFY(showsFrames(&second));
        QCOMPARE(player.propertyText("vo"), QStringLiteral("libmpv"));
        // The video track survives the move (a render context freed under a live output loses it).
        QCOMPARE(player.propertyText("vid"), QStringLiteral("1"));
    }

    void playerReleasedWhileShown()
    {
        Window window;
        {
            auto player = std::make_unique<MediaPlayer>();
            window.surface->setPlayer(player.get());
            QVERIFY(runTask(player->open(clip())).ok());
            QVERIFY(showsFrames(&window.top));
            QVERIFY(runTask(player->release()).ok());
            QVERIFY(!window.surface->videoView()->isRendering());
            QTest::qWait(100);
        }
        // The player died with the view still holding it: the view just paints black.
        window.surface->update();
        QTest::qWait(100);
        QVERIFY(window.surface->player() == nullptr);
        QVERIFY(waitUntil([&] { return litShare(window.top.grab().toImage()) < 0.05; }));
    }

    void viewDestroyedWhilePlaying()
    {
        MediaPlayer player;
        {
            Window window;
            window.surface->setPlayer(&player);
            QVERIFY(runTask(player.open(clip())).ok());
            QVERIFY(showsFrames(&window.top));
        }
        QVERIFY(waitUntil([&] { return player.propertyText("vo") == QStringLiteral("null"); }));
        const auto before = player.state().position;
        QVERIFY(waitUntil([&] { return player.state().position > before + 200ms; }));
    }

    void streamInThreeLines()
    {
        FakeServer server;
        server.serveFile("/live/stream.ts", QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.ts"), "video/mp2t");
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.top));

        auto player = m_players.create(TrackedPlayerProfile::liveTv);
        window.surface->setPlayer(player.get());
        auto opened = runTask(player->open(server.url("/live/stream.ts")));

        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QVERIFY(showsFrames(&window.top));
        QVERIFY(runTask(m_players.dispose(player)).ok());
        QVERIFY(!window.surface->videoView()->isRendering());
    }

private:
    TrackedPlayers m_players;
};

VELMORA_TEST_MAIN(TestVideoView)
#include "tst_video_view.moc"
