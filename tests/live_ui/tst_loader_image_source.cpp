/*
 * Checks how LoaderImageSource sits between list painting and the shared ImageLoader, with a local
 * fake server supplying the logos. Asking for an image returns it at once if it is there;
 * otherwise the ask starts or joins a download and its callback runs when that ends. The tests
 * read pending counts, the loader's cache and the server's request log to show that scrolling
 * cancels downloads, that several askers share one, and that a failure is remembered. Reply delays
 * keep downloads in flight long enough to be observed.
 */
#include "test_main.h"
#include "fake_server.h"
#include "platform/images/image_loader.h"
#include "task_wait.h"
#include "ui/models/channel_list_model.h"
#include "ui/models/channel_row_delegate.h"
#include "ui/models/loader_image_source.h"

#include <QBuffer>
#include <QListView>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Encodes a plain 40 by 40 picture in memory, the same size the tests ask for. The buffer writes
// into bytes, which must be complete before the reply is made from it.
FakeReply png()
{
    QImage image(QSize(40, 40), QImage::Format_ARGB32);
    image.fill(QColor(0x33, 0x66, 0x99));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return FakeReply::text(bytes, 200, "image/png");
}

// Every row gets its own logo path, so the number of distinct paths requested tells how many rows
// asked for a logo.
QList<Channel> lineUp(const FakeServer &server, int count)
{
    QList<Channel> channels;
    for (int i = 0; i < count; ++i) {
        Channel c;
        c.id = QStringLiteral("s:%1").arg(i);
        c.name = QStringLiteral("Channel %1").arg(i);
        c.logo = server.url(QStringLiteral("/logo/%1.png").arg(i));
        channels << c;
    }
    return channels;
}

// A set, so repeated requests for one path count once.
QSet<QString> requestedLogos(const FakeServer &server)
{
    QSet<QString> paths;
    for (const CapturedRequest &r : server.requests())
        paths.insert(r.path);
    return paths;
}

}  // namespace

class TestLoaderImageSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyVisibleRowsLoadAndScrolledAwayRowsCancel()
    {
        QTemporaryDir dir;
        FakeServer server;
        // The delay keeps the first requests pending while they are counted and then scrolled
        // away; with instant replies there would be nothing left to cancel.
        server.on("GET", "/logo/*", png().after(400ms));
        ImageLoaderOptions options;
        // Well above a screenful, so a low pending count comes from tracking visible rows and not
        // from the download limit.
        options.maxDownloads = 100;
        auto loader = std::make_shared<ImageLoader>(dir.path(), options);
        LoaderImageSource images(loader);

        ChannelListModel model;
        model.setItems(lineUp(server, 500));
        QListView view;
        ChannelRowDelegate delegate(&images);
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        images.trackVisibleRows(&view, ChannelListModel::LogoRole);
        view.resize(320, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QTRY_VERIFY(images.pendingCount() > 0);
        const int visible = images.pendingCount();
        QVERIFY2(visible < 20, qPrintable(QString::number(visible)));  // a screenful, not 500
        QCOMPARE(loader->pendingCount(), visible);

        // Scrolled to the end before they arrive: the first screenful's requests go.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        // Long enough for the view to repaint and drop old requests, yet far below the 400 ms
        // delay, so a falling count means cancelled and not finished.
        QTest::qWait(50);
        // One extra is allowed because a different scroll position can show one more partly
        // visible row.
        QVERIFY(images.pendingCount() <= visible + 1);
        // Equal counts show that the cancelled requests left the loader too, not just this
        // source's own list.
        QCOMPARE(loader->pendingCount(), images.pendingCount());

        // The rows shown now get their logos; the ones scrolled away were never completed.
        QTRY_COMPARE_WITH_TIMEOUT(images.pendingCount(), 0, 5000);
        const QModelIndex last = model.index(499, 0);
        QVERIFY(loader->cached(last.data(ChannelListModel::LogoRole).toUrl(), QSize(40, 40)).has_value());
        QVERIFY(!loader->cached(model.index(0, 0).data(ChannelListModel::LogoRole).toUrl(), QSize(40, 40)).has_value());
        QVERIFY(requestedLogos(server).size() < 50);
    }

    void arrivalsFadeInHitsDoNot()
    {
        QTemporaryDir dir;
        FakeServer server;
        server.on("GET", "/logo/*", png());
        auto loader = std::make_shared<ImageLoader>(dir.path());
        LoaderImageSource images(loader);
        const QUrl url(server.url("/logo/1.png"));
        // Starts at -1, a value that means the callback has not run, so the wait below can tell it
        // from a fade of 0.
        qreal atArrival = -1;
        QVERIFY(!images.image(url, QSize(40, 40), [&] { atArrival = images.fadeIn(url, QSize(40, 40)); }).has_value());
        QTRY_VERIFY(atArrival >= 0);
        // The fade is read inside the callback, at the moment of arrival, so it must still be near
        // its start; it then climbs to 1.
        QVERIFY(atArrival < 0.5);
        QTRY_COMPARE(images.fadeIn(url, QSize(40, 40)), 1.0);
        // A new source on the same loader finds the image already loaded. It is returned at once
        // and counts as fully faded in, so known logos do not flicker when a view is rebuilt.
        LoaderImageSource again(loader);
        QVERIFY(again.image(url, QSize(40, 40), {}).has_value());
        QCOMPARE(again.fadeIn(url, QSize(40, 40)), 1.0);
    }

    void everyAskerOfOneImageIsToldWhenItArrives()
    {
        QTemporaryDir dir;
        FakeServer server;
        server.on("GET", "/logo/*", png().after(100ms));
        auto loader = std::make_shared<ImageLoader>(dir.path());
        LoaderImageSource images(loader);
        const QUrl url(server.url("/logo/1.png"));
        // Two cards showing one channel's logo, each painting again before it arrives.
        int strip = 0;
        int row = 0;
        QVERIFY(!images.image(url, QSize(40, 40), [&] { ++strip; }).has_value());
        QVERIFY(!images.image(url, QSize(40, 40), [&] { ++row; }).has_value());
        QVERIFY(!images.image(url, QSize(40, 40), [&] { ++row; }).has_value());
        // Both askers must hear of the arrival, or one card would stay without its logo. The asker
        // that asked once is called exactly once, and the three asks share a single download.
        QTRY_VERIFY(strip > 0 && row > 0);
        QCOMPARE(strip, 1);
        QVERIFY(images.image(url, QSize(40, 40), {}).has_value());
        QCOMPARE(server.count("GET", "/logo/1.png"), 1);
    }

    void aFailedLogoIsNotAskedForAgain()
    {
        QTemporaryDir dir;
        FakeServer server;
        server.on("GET", "/logo/*", FakeReply::withStatus(404));
        auto loader = std::make_shared<ImageLoader>(dir.path());
        LoaderImageSource images(loader);
        const QUrl url(server.url("/logo/1.png"));
        int ready = 0;
        QVERIFY(!images.image(url, QSize(40, 40), [&] { ++ready; }).has_value());
        // The callback also runs when the download fails, so a waiting asker is told either way.
        QTRY_COMPARE(ready, 1);
        QTest::qWait(20);
        // Painting again after the failure neither downloads nor calls back: no repaint loop.
        QVERIFY(!images.image(url, QSize(40, 40), [&] { ++ready; }).has_value());
        // Gives an unwanted callback or request time to appear before the counts are checked.
        QTest::qWait(50);
        QCOMPARE(ready, 1);
        QCOMPARE(server.count("GET", "/logo/1.png"), 1);
    }
};

VELMORA_TEST_MAIN(TestLoaderImageSource)
#include "tst_loader_image_source.moc"
