// The video view on xcb (Xvfb): real frames of the test pattern through mpv's render API, on both back ends
// (the GL one into a QOpenGLWidget, the software one on its render thread).

#include "test_main.h"
#include "fake_server.h"
#include "task_wait.h"
#include "test_paths.h"

#include "data/player/tracked_players.h"
#include "platform/media/media_player.h"
#include "platform/media/video_surface.h"
#include "platform/media/video_view.h"

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QTest>

#include <optional>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Counts the show events a widget gets, to tell a view the platform put back on screen.
class ShowCounter : public QObject
{
public:
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

}  // namespace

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

// Mean difference of two pictures' channels (0 to 255), both brought to one small size.
double difference(const QImage &a, const QImage &b)
{
    const QSize small(64, 36);
    const QImage x = a.scaled(small).convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(small).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < small.height(); ++row)
        for (int col = 0; col < small.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * small.width() * small.height());
}

bool showsFrames(QWidget *widget)
{
    return waitUntil([&] { return litShare(widget->grab().toImage()) > 0.3; }, 10s);
}

void addBackEnds()
{
    QTest::addColumn<VideoOutput>("output");
    QTest::addRow("gl") << VideoOutput::gl;
    QTest::addRow("software") << VideoOutput::software;
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject
{
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};

struct Window
{
    QWidget top;
    VideoView *view;
    explicit Window(VideoOutput output)
        : view(new VideoView(output, &top))
    {
        auto *layout = new QVBoxLayout(&top);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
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

    // First of all, before anything asks for the choice: it is made right after the window's first frame.
    void choiceMadeAfterTheFirstFrame()
    {
        QVERIFY(!isVideoOutputChosen());
        QWidget top;
        top.resize(200, 100);
        top.show();
        chooseVideoOutputAfterFirstFrame(top.windowHandle());
        QVERIFY(!isVideoOutputChosen());
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        QVERIFY(waitUntil([] { return isVideoOutputChosen(); }));
    }

    void surfaceShowsTheProcessChoice()
    {
        VideoSurface surface;
        QVERIFY(surface.videoView());
        QCOMPARE(surface.videoView()->output(), videoOutput());
    }

    void rendersTestPattern_data() { addBackEnds(); }
    void rendersTestPattern()
    {
        QFETCH(VideoOutput, output);
        MediaPlayer player;
        Window window(output);
        QVERIFY(QTest::qWaitForWindowExposed(&window.top));
        QVERIFY(litShare(window.top.grab().toImage()) < 0.05);

        window.view->setPlayer(&player);
        QVERIFY(window.view->isRendering());
        QVERIFY(waitUntil([&] { return player.propertyText("vo") == QStringLiteral("libmpv"); }));
        QSignalSpy firstFrames(&player, &MediaPlayer::firstFrameShown);
        QVERIFY(runTask(player.open(clip())).ok());
        QVERIFY(waitUntil([&] { return player.state().position > 500ms; }, 10s));
        QVERIFY(showsFrames(&window.top));
        QCOMPARE(player.state().videoSize, QSize(640, 360));
        QCOMPARE(firstFrames.size(), 1);

        // The render context is the player's: without a view the video output stays and the video plays on.
        window.view->setPlayer(nullptr);
        QVERIFY(!window.view->isRendering());
        QVERIFY(player.renderContext());
        QCOMPARE(player.propertyText("vo"), QStringLiteral("libmpv"));
        QVERIFY(player.state().playing);
        const auto before = player.state().position;
        QVERIFY(waitUntil([&] { return player.state().position > before + 200ms; }));
        // The next file's first frame is taken unseen, and told all the same.
        QVERIFY(runTask(player.open(clip())).ok());
        QVERIFY(waitUntil([&] { return firstFrames.size() == 2; }));
    }

    // A stream moving from one screen's view to another's (the full and the mini player) keeps its render
    // context and video output, whichever view comes first; the picture follows at once.
    void handOverBetweenViews_data()
    {
        QTest::addColumn<VideoOutput>("output");
        QTest::addColumn<bool>("newViewFirst");
        for (const VideoOutput output : {VideoOutput::gl, VideoOutput::software}) {
            const char *name = videoOutputName(output).latin1();
            QTest::addRow("%s, old view goes first", name) << output << false;
            QTest::addRow("%s, new view comes first", name) << output << true;
        }
    }
    void handOverBetweenViews()
    {
        QFETCH(VideoOutput, output);
        QFETCH(bool, newViewFirst);
        MediaPlayer player;
        auto first = std::make_unique<Window>(output);
        first->view->setPlayer(&player);
        QVERIFY(runTask(player.open(clip())).ok());
        QVERIFY(showsFrames(&first->top));
        const VideoRenderContext *context = player.renderContext();
        QVERIFY(context);

        Window second(output);
        second.top.resize(320, 180);
        QVERIFY(QTest::qWaitForWindowExposed(&second.top));
        if (newViewFirst) {
            second.view->setPlayer(&player);
            first.reset();
        } else {
            first.reset();
            second.view->setPlayer(&player);
        }
        QVERIFY(second.view->isRendering());
        QCOMPARE(player.renderContext(), context);
        QCOMPARE(player.propertyText("vo"), QStringLiteral("libmpv"));
        QVERIFY(showsFrames(&second.top));
        QCOMPARE(player.propertyText("vid"), QStringLiteral("1"));
        const auto before = player.state().position;
        QVERIFY(waitUntil([&] { return player.state().position > before + 200ms; }));
    }

    // Under an opaque cover either view neither draws frames nor has the window composed for each, the
    // video plays on, and uncovering it waits for the newest frame to be drawn.
    void obscuredViewWaitsToBeUncovered_data() { addBackEnds(); }
    void obscuredViewWaitsToBeUncovered()
    {
        QFETCH(VideoOutput, output);
        MediaPlayer player;
        Window window(output);
        window.view->setPlayer(&player);
        QVERIFY(runTask(player.open(clip())).ok());
        QVERIFY(showsFrames(&window.top));
        PaintCounter paints(window.view->layout()->itemAt(0)->widget());
        window.view->setObscured(true);
        QCoreApplication::processEvents();
        paints.count = 0;
        const quint64 drawn = window.view->framesDrawn();
        const auto position = player.state().position;
        QVERIFY(waitUntil([&] { return player.state().position > position + 500ms; }, 10s));
        QCOMPARE(paints.count, 0);
        // Half a second is a dozen frames; one may have been in flight as the cover came.
        QVERIFY(window.view->framesDrawn() <= drawn + 1);
        // The cover may go only with a frame drawn since, never over the last one drawn before it.
        const quint64 covered = window.view->framesDrawn();
        std::optional<quint64> drawnWhenReady;
        window.view->uncover([&] { drawnWhenReady = window.view->framesDrawn(); });
        QVERIFY(!drawnWhenReady);
        QVERIFY(waitUntil([&] { return drawnWhenReady.has_value(); }));
        QVERIFY(*drawnWhenReady > covered);
        QVERIFY(waitUntil([&] { return paints.count > 0; }));
    }

    // Both back ends show the same first frame the same way up.
    void backEndsShowOnePicture()
    {
        MediaPlayer glPlayer, softwarePlayer;
        Window gl(VideoOutput::gl), software(VideoOutput::software);
        gl.view->setPlayer(&glPlayer);
        software.view->setPlayer(&softwarePlayer);
        QVERIFY(runTask(glPlayer.open(clip(), false)).ok());
        QVERIFY(runTask(softwarePlayer.open(clip(), false)).ok());
        QVERIFY(showsFrames(&gl.top));
        QVERIFY(showsFrames(&software.top));
        const QImage a = gl.top.grab().toImage(), b = software.top.grab().toImage();
        const double same = difference(a, b), flipped = difference(a, b.mirrored(false, true));
        QVERIFY2(same < 12 && same * 3 < flipped, qPrintable(QStringLiteral("%1 / %2").arg(same).arg(flipped)));
    }

    void attachedBeforeShown_data() { addBackEnds(); }
    void attachedBeforeShown()
    {
        QFETCH(VideoOutput, output);
        MediaPlayer player;
        QWidget top;
        auto *view = new VideoView(output, &top);
        view->setPlayer(&player);
        // Either back end's render context needs no window; it draws once shown.
        QVERIFY(view->isRendering());
        QVERIFY(runTask(player.open(clip())).ok());
        top.resize(320, 180);
        view->resize(320, 180);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        QVERIFY(waitUntil([&] { return view->isRendering(); }));
        QVERIFY(showsFrames(&top));
    }

    // Off screen either back end draws nothing, yet takes every frame from mpv, so the playback runs on; back
    // on screen it shows the current frame at once.
    void hiddenViewDrawsNoFrames_data()
    {
        QTest::addColumn<VideoOutput>("output");
        QTest::addColumn<QString>("way");
        for (const VideoOutput output : {VideoOutput::gl, VideoOutput::software}) {
            const char *name = videoOutputName(output).latin1();
            QTest::addRow("%s, another page shown", name) << output << QStringLiteral("page");
            QTest::addRow("%s, window minimised", name) << output << QStringLiteral("minimise");
            QTest::addRow("%s, window closed", name) << output << QStringLiteral("close");
        }
    }
    void hiddenViewDrawsNoFrames()
    {
        QFETCH(VideoOutput, output);
        QFETCH(QString, way);
        MediaPlayer player;
        QStackedWidget top;
        auto *view = new VideoView(output, &top);
        top.addWidget(view);
        auto *other = new QLabel(QStringLiteral("another page"), &top);
        top.addWidget(other);
        top.resize(320, 180);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        QWidget *backEnd = view->layout()->itemAt(0)->widget();
        view->setPlayer(&player);
        QVERIFY(runTask(player.open(clip())).ok());
        QVERIFY(showsFrames(&top));

        const auto hide = [&](bool hidden) {
            if (way == QLatin1String("page"))
                top.setCurrentWidget(hidden ? static_cast<QWidget *>(other) : view);
            else if (way == QLatin1String("minimise"))
                hidden ? top.showMinimized() : top.showNormal();
            else
                top.setVisible(!hidden);
        };
        const auto playFor = [&](std::chrono::milliseconds span) {
            const auto from = player.state().position;
            return waitUntil([&] { return player.state().position > from + span; });
        };
        const auto dropped = [&] { return player.propertyText("frame-drop-count").toInt(); };
        ShowCounter shown;
        backEnd->installEventFilter(&shown);
        hide(true);
        // A frame being drawn as the view went may still land.
        QVERIFY(playFor(200ms));
        const quint64 drawn = view->framesDrawn();
        const int droppedBefore = dropped();
        QVERIFY(playFor(600ms));
        if (shown.shows > 0 && way == QLatin1String("minimise"))
            QSKIP("Without a window manager the X server keeps a minimised window on screen, and Qt shows it "
                  "again on its next expose.");
        QCOMPARE(view->framesDrawn(), drawn);
        // Frames left untaken would be dropped, all 15 of them; a loaded machine may drop a few anyway.
        QCOMPARE_LT(dropped() - droppedBefore, 8);

        hide(false);
        QVERIFY(waitUntil([&] { return view->framesDrawn() > drawn; }));
        QVERIFY(showsFrames(&top));
    }

    void reparentedIntoAnotherWindow_data() { addBackEnds(); }
    void reparentedIntoAnotherWindow()
    {
        QFETCH(VideoOutput, output);
        MediaPlayer player;
        Window first(output);
        first.view->setPlayer(&player);
        QVERIFY(runTask(player.open(clip())).ok());
        QVERIFY(showsFrames(&first.top));

        QWidget second;
        auto *layout = new QVBoxLayout(&second);
        layout->setContentsMargins(0, 0, 0, 0);
        second.resize(480, 270);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        layout->addWidget(first.view);
        first.view->show();
        QVERIFY(waitUntil([&] { return first.view->isRendering(); }));
        QVERIFY(showsFrames(&second));
        QCOMPARE(player.propertyText("vo"), QStringLiteral("libmpv"));
        // The video track survives the move (a render context freed under a live output loses it).
        QCOMPARE(player.propertyText("vid"), QStringLiteral("1"));
    }

    void playerReleasedWhileShown_data() { addBackEnds(); }
    void playerReleasedWhileShown()
    {
        QFETCH(VideoOutput, output);
        Window window(output);
        {
            auto player = std::make_unique<MediaPlayer>();
            window.view->setPlayer(player.get());
            QVERIFY(runTask(player->open(clip())).ok());
            QVERIFY(showsFrames(&window.top));
            QVERIFY(runTask(player->release()).ok());
            QVERIFY(!window.view->isRendering());
            QTest::qWait(100);
        }
        // The player died with the view still holding it: the view just paints black.
        window.view->update();
        QVERIFY(window.view->player() == nullptr);
        QVERIFY(waitUntil([&] { return litShare(window.top.grab().toImage()) < 0.05; }));
    }

    void viewDestroyedWhilePlaying_data() { addBackEnds(); }
    void viewDestroyedWhilePlaying()
    {
        QFETCH(VideoOutput, output);
        MediaPlayer player;
        {
            Window window(output);
            window.view->setPlayer(&player);
            QVERIFY(runTask(player.open(clip())).ok());
            QVERIFY(showsFrames(&window.top));
        }
        QCOMPARE(player.propertyText("vo"), QStringLiteral("libmpv"));
        QCOMPARE(player.propertyText("vid"), QStringLiteral("1"));
        const auto before = player.state().position;
        QVERIFY(waitUntil([&] { return player.state().position > before + 200ms; }));
    }

    // Views going while the render thread hands them frames (a page left mid-zap, a mini player closed):
    // nothing reaches a gone view, and the view after them still gets frames.
    void viewsComeAndGoWhileFramesArrive_data() { addBackEnds(); }
    void viewsComeAndGoWhileFramesArrive()
    {
        QFETCH(VideoOutput, output);
        MediaPlayer player;
        QSignalSpy firstFrames(&player, &MediaPlayer::firstFrameShown);
        // Twelve windows may take longer than the clip on a slow build.
        QVERIFY(runTask(player.setProperty("loop-file", QStringLiteral("inf"))).ok());
        QVERIFY(runTask(player.open(clip())).ok());
        for (int i = 0; i < 12; ++i) {
            Window window(output);
            window.top.resize(160 + 40 * i, 90 + 20 * i);
            window.view->setPlayer(&player);
            QTest::qWait(i % 4 * 15);
        }
        QVERIFY(waitUntil([&] { return firstFrames.size() == 1; }));
        Window last(output);
        last.view->setPlayer(&player);
        QVERIFY(showsFrames(&last.top));
        QCOMPARE(player.propertyText("vid"), QStringLiteral("1"));
        QVERIFY(player.state().playing);
    }

    void streamInThreeLines_data() { addBackEnds(); }
    void streamInThreeLines()
    {
        QFETCH(VideoOutput, output);
        FakeServer server;
        server.serveFile("/live/stream.ts", QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.ts"), "video/mp2t");
        Window window(output);
        QVERIFY(QTest::qWaitForWindowExposed(&window.top));

        auto player = m_players.create(TrackedPlayerProfile::liveTv);
        window.view->setPlayer(player.get());
        auto opened = runTask(player->open(server.url("/live/stream.ts")));

        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QVERIFY(showsFrames(&window.top));
        QVERIFY(runTask(m_players.dispose(player)).ok());
        QVERIFY(!window.view->isRendering());
    }

    // A zap reuses the engine and its render context: after a broken stream or one that never starts, the
    // next channel's frames still reach the view.
    void rendersAfterABadStream_data()
    {
        QTest::addColumn<VideoOutput>("output");
        QTest::addColumn<QString>("badPath");
        for (const VideoOutput output : {VideoOutput::gl, VideoOutput::software}) {
            const char *name = videoOutputName(output).latin1();
            QTest::addRow("%s, not a video", name) << output << QStringLiteral("/live/broken.ts");
            QTest::addRow("%s, never starts", name) << output << QStringLiteral("/live/silent.ts");
        }
    }
    void rendersAfterABadStream()
    {
        QFETCH(VideoOutput, output);
        QFETCH(QString, badPath);
        FakeServer server;
        server.serveFile("/live/good.ts", QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.ts"), "video/mp2t");
        server.on("GET", QStringLiteral("/live/broken.ts"), FakeReply::text("this is no video at all"));
        server.on("GET", QStringLiteral("/live/silent.ts"), FakeReply::hang());
        Window window(output);
        QVERIFY(QTest::qWaitForWindowExposed(&window.top));
        auto player = m_players.create(TrackedPlayerProfile::liveTv);
        window.view->setPlayer(player.get());

        [[maybe_unused]] auto bad = player->open(server.url(badPath));
        QVERIFY(waitUntil([&] { return server.requests().size() == 1; }));
        // The broken one fails; the silent one is still opening when the next channel replaces it.
        if (badPath.contains(QLatin1String("broken")))
            QVERIFY(waitUntil([&] { return bad.isReady(); }, 8s));
        auto opened = runTask(player->open(server.url("/live/good.ts")));

        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QVERIFY(window.view->isRendering());
        QVERIFY(showsFrames(&window.top));
        QCOMPARE(player->propertyText("vo"), QStringLiteral("libmpv"));
    }

private:
    TrackedPlayers m_players;
};

VELMORA_TEST_MAIN(TestVideoView)
#include "tst_video_view.moc"
