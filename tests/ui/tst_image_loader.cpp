/*
 * Runs the image loader, its disk cache and the image view against a local fake server that counts
 * the requests it gets. Each loader works on a temporary folder of its test, so a file found there
 * or a request counted comes from that test alone. The tests follow an image from the download
 * through disk and memory to the view, and compare request counts to tell a cache hit from a new
 * download. A request lives as long as its handle, so the tests hold the handle for as long as
 * they want the delivery.
 */
#include "test_main.h"
#include "fake_server.h"
#include "platform/images/image_cache_key.h"
#include "platform/images/image_disk_cache.h"
#include "platform/images/image_loader.h"
#include "task_wait.h"
#include "ui/widgets/image_view.h"

#include <QBuffer>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Builds a one-coloured image and encodes it in memory. PNG is lossless, so a test can compare a
// decoded pixel with the exact colour.
QByteArray pngBytes(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into bytes and must be open before save() can use it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

FakeReply png(QSize size = {64, 96})
{
    return FakeReply::text(pngBytes(size, QColor(0x33, 0x66, 0x99)), 200, "image/png");
}

// Every file below the folder: names and contents as one text, for grepping.
QByteArray folderText(const QString &folder)
{
    QByteArray all;
    // Folders are listed as well as files, so a secret used as a folder name would be found too.
    // Opening a folder as a file fails below, which leaves just its path in the text.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        all += path.toUtf8() + '\n';
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll() + '\n';
    }
    return all;
}

// Waits for one delivery; the handle stays alive until then.
QImage load(ImageLoader &loader, const QUrl &url, QSize size = {})
{
    // Declared before the handle, so the handle is destroyed first and the callback cannot write
    // to a result that is gone.
    std::optional<QImage> result;
    auto handle = loader.request(url, size, [&](const QImage &image) { result = image; });
    // The failure tests expect a null image as the answer. The non-null marker makes a missing
    // delivery fail them instead of passing for a failed download.
    if (!waitUntil([&] { return result.has_value(); }))
        return QImage(1, 1, QImage::Format_Mono);  // never delivered: a distinct non-null marker
    return *result;
}

}  // namespace

class TestImageLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void diskCacheServesANewLoaderWithoutTheNetwork()
    {
        QTemporaryDir dir;
        FakeServer server;
        server.on("GET", "/poster.png", png({200, 300}));
        const QUrl url(server.url("/poster.png"));
        {
            // The inner scope ends this loader, and with it its memory cache, before the second
            // one opens the same folder.
            ImageLoader first(dir.path());
            const QImage image = load(first, url, {100, 150});
            QCOMPARE(image.size(), QSize(100, 150));  // decoded at the size asked for
            QVERIFY(first.cached(url, {100, 150}).has_value());
            // The size is part of what memory is searched by: the 100 by 150 decoding is no hit
            // for 50 by 75.
            QVERIFY(!first.cached(url, {50, 75}).has_value());
        }
        QCOMPARE(server.count("GET", "/poster.png"), 1);
        // From here on a download would yield an error, so a correct picture can come from the
        // disk alone.
        server.on("GET", "/poster.png", FakeReply::withStatus(500));
        ImageLoader restarted(dir.path());
        QVERIFY(!restarted.cached(url).has_value());  // memory does not survive
        const QImage image = load(restarted, url);
        // No size was asked for, and the full 200 by 300 comes back although the first loader
        // decoded at 100 by 150. The disk therefore keeps the image at full size and not the
        // reduced decoding.
        QCOMPARE(image.size(), QSize(200, 300));
        QCOMPARE(image.pixelColor(10, 10), QColor(0x33, 0x66, 0x99));
        QCOMPARE(server.count("GET", "/poster.png"), 1);
    }

    void secretsNeverReachTheCacheFolder()
    {
        QTemporaryDir dir;
        FakeServer server;
        server.on("GET", "/library/thumb*", png());
        // The five values share the word SECRET, so one search covers them, whichever parameter
        // carried them.
        const QString secrets[] = {QStringLiteral("plexSECRET1"), QStringLiteral("pbauthSECRET2"),
                                   QStringLiteral("apiSECRET3"), QStringLiteral("passSECRET4"),
                                   QStringLiteral("tokSECRET5")};
        // The parameter names vary in case and prefix, and width is a harmless one that has to
        // remain in the key.
        const QUrl url(server.url(QStringLiteral("/library/thumb/7?width=300&X-Plex-Token=%1&_pbauth=%2&API_KEY=%3"
                                                 "&password=%4&token=%5")
                                      .arg(secrets[0], secrets[1], secrets[2], secrets[3], secrets[4])));
        ImageLoader loader(dir.path());
        QVERIFY(!load(loader, url).isNull());
        QCOMPARE(server.last().queryValue(QStringLiteral("X-Plex-Token")), secrets[0]);  // the server still gets it
        const QByteArray onDisk = folderText(dir.path());
        // Without a stored file the search below would succeed on an empty text and prove nothing.
        QVERIFY(!onDisk.isEmpty());
        QVERIFY2(!onDisk.contains("SECRET"), onDisk.left(400).constData());
        const QString key = imageCacheKey(url);
        QVERIFY(!key.contains(QStringLiteral("SECRET")));
        QVERIFY(key.contains(QStringLiteral("width=300")));
        // Another token for the same image is the same entry.
        QCOMPARE(imageCacheKey(QUrl(server.url("/library/thumb/7?width=300&X-Plex-Token=other"))),
                 imageCacheKey(QUrl(server.url("/library/thumb/7?width=300"))));
    }

    void failuresDeliverNothingAndStoreNothing_data()
    {
        QTest::addColumn<int>("kind");  // 0 status 404, 1 a page that is not an image, 2 connection refused
        QTest::addRow("404") << 0;
        QTest::addRow("not an image") << 1;
        QTest::addRow("connection refused") << 2;
    }

    void failuresDeliverNothingAndStoreNothing()
    {
        QFETCH(int, kind);
        QTemporaryDir dir;
        FakeServer server;
        // Kinds 0 and 1 are answered by this reply. Kind 2 asks at another port, so its request
        // does not reach the fake server.
        server.on("GET", "/logo.png", kind == 0 ? FakeReply::withStatus(404) : FakeReply::text("<html>no</html>", 200, "text/html"));
        const QUrl url(kind == 2 ? QStringLiteral("http://127.0.0.1:1/logo.png") : server.url("/logo.png"));
        ImageLoader loader(dir.path());
        QVERIFY(load(loader, url).isNull());
        QVERIFY(!loader.cached(url).has_value());
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        QVERIFY(files.isEmpty());
        // Asked again soon: answered from the failure memory, without another download.
        const qsizetype before = server.requests().size();
        QVERIFY(load(loader, url).isNull());
        QCOMPARE(server.requests().size(), before);
    }

    void viewShowsThePlaceholderThenFadesIn()
    {
        QTemporaryDir dir;
        FakeServer server;
        // The delay keeps the image away long enough for the Loading state to be seen right after
        // setSource().
        server.on("GET", "/ok.png", png().after(std::chrono::milliseconds(50)));
        server.on("GET", "/missing.png", FakeReply::withStatus(404));
        auto loader = std::make_shared<ImageLoader>(dir.path());

        ImageView view(loader, ImageView::Fit::Contain);
        // The 64 by 96 image has the same 2:3 shape as the view, so it is scaled by 1.25 and fills
        // the 80 by 120 completely.
        view.resize(80, 120);
        view.show();
        view.setSource(QUrl(server.url("/ok.png")));
        QCOMPARE(view.state(), ImageView::State::Loading);
        QVERIFY(view.isShowingPlaceholder());
        QVERIFY(waitUntil([&] { return view.state() == ImageView::State::Loaded; }));
        QVERIFY(view.opacity() < 1.0);  // fading in
        QVERIFY(waitUntil([&] { return view.opacity() == 1.0; }, std::chrono::milliseconds(1000)));

        // Same loader and same size as the first view. The state is read without running the event
        // loop in between, so the image has to be set within setSource() itself.
        ImageView again(loader);
        again.resize(80, 120);
        again.show();
        again.setSource(QUrl(server.url("/ok.png")));
        QCOMPARE(again.state(), ImageView::State::Loaded);  // a hit in memory shows at once
        QCOMPARE(again.opacity(), 1.0);

        view.setSource(QUrl(server.url("/missing.png")));
        QVERIFY(waitUntil([&] { return view.state() == ImageView::State::Failed; }));
        QVERIFY(view.isShowingPlaceholder());
        const QImage shown = view.grab().toImage();
        // The point is the centre of the view, which the earlier image covered. Its colour must be
        // gone after the failure.
        QVERIFY(shown.pixelColor(40, 60) != QColor(0x33, 0x66, 0x99));
        view.setSource(QUrl());
        QCOMPARE(view.state(), ImageView::State::Failed);
    }

    void droppedRequestsAreCancelled()
    {
        QTemporaryDir dir;
        FakeServer server;
        server.on("GET", "/slow/*", png().after(std::chrono::milliseconds(300)));
        ImageLoaderOptions options;
        options.maxDownloads = 3;
        ImageLoader loader(dir.path(), options);

        // A long list scrolled past: 40 rows asked, only three downloads at once, all dropped.
        int delivered = 0;
        // Declared after the loader and the counter, so the handles are gone before what their
        // callbacks and cancellation refer to.
        std::vector<std::unique_ptr<ImageRequest>> rows;
        for (int i = 0; i < 40; ++i)
            rows.push_back(loader.request(QUrl(server.url(QStringLiteral("/slow/%1.png").arg(i))), {40, 40},
                                          [&](const QImage &) { ++delivered; }));
        QVERIFY(waitUntil([&] { return server.requests().size() >= 3; }));
        // Gives a fourth request time to appear. The replies take 300 ms, so after these 50 ms
        // none of the three slots should have come free.
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 3);
        // Pending counts both kinds: 3 downloads running and 37 rows waiting.
        QCOMPARE(loader.pendingCount(), 40);
        rows.clear();
        QCOMPARE(loader.pendingCount(), 0);
        // Longer than the 300 ms reply delay, so a download that survived the clearing would have
        // delivered or been stored by now.
        QTest::qWait(450);
        QCOMPARE(delivered, 0);
        QCOMPARE(server.requests().size(), 3);  // the queued rows never went out
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());

        // Two views of one image share its download; one going away leaves the other's.
        std::optional<QImage> kept;
        // This callback must not run. QFAIL inside it records the failure and returns from the
        // lambda, not from the test.
        auto first = loader.request(QUrl(server.url("/slow/shared.png")), {}, [&](const QImage &) { QFAIL("dropped"); });
        auto second = loader.request(QUrl(server.url("/slow/shared.png")), {}, [&](const QImage &i) { kept = i; });
        first.reset();
        QVERIFY(waitUntil([&] { return kept.has_value(); }));
        QVERIFY(!kept->isNull());
        QCOMPARE(server.count("GET", "/slow/shared.png"), 1);
    }

    void diskCacheStaysUnderItsCap()
    {
        QTemporaryDir dir;
        // Three blocks of 3000 bytes fit under the 10000, and the fourth would bring 12000, so
        // older entries must make room during the loop.
        ImageDiskCache cache(dir.path(), 10000);
        const QByteArray block(3000, 'x');
        for (int i = 0; i < 6; ++i) {
            cache.write(QStringLiteral("k%1").arg(i), block);
            // The order of removal goes by modification time, which two writes in quick succession
            // could share.
            QTest::qWait(15);  // distinct modification times
        }
        QVERIFY(cache.sizeOnDisk() <= 10000);
        QVERIFY(cache.read(QStringLiteral("k0")).isEmpty());   // the oldest went first
        QCOMPARE(cache.read(QStringLiteral("k5")), block);
        // A missing entry reads as an empty array, which is how the next line sees that nothing
        // was stored.
        cache.write(QStringLiteral("huge"), QByteArray(20000, 'y'));  // larger than the cap: not stored
        QVERIFY(cache.read(QStringLiteral("huge")).isEmpty());
        // A second cache on the same folder has to arrive at the same total from the files it
        // finds there.
        ImageDiskCache reopened(dir.path(), 10000);
        QCOMPARE(reopened.sizeOnDisk(), cache.sizeOnDisk());
    }
};

VELMORA_TEST_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
