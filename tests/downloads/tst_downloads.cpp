/*
 * Runs the download list of an app container against small HTTP servers started inside the test,
 * and checks the records, the stored JSON and the files on disk. A Fixture builds a container over
 * a temporary folder and can rebuild it to imitate a new run of the app. Most transfer tests
 * follow one path: register a reply, enqueue an id with its address, poll until the transfer has
 * ended, then compare the record with the file and the store. Other tests put JSON straight into
 * the preferences and rebuild the container, because the list has to be loaded from there.
 */
#include "test_main.h"

#include "container_builder.h"
#include "data/catalogue/catalogue_urls.h"
#include "data/downloads/downloads_notifier.h"
#include "data/downloads/player_downloads.h"
#include "data/profiles/profiles_notifier.h"
#include "data/servers/plex_client.h"
#include "data/sources/iptv_provider.h"
#include "fake_emby_server.h"
#include "fake_plex_server.h"
#include "fake_server.h"
#include "misbehaving_server.h"
#include "json_key_orders.h"
#include "source_builder.h"
#include "task_wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Holds what one test needs. Members are destroyed in reverse order, so the container goes before
// the builder, the clock and the temporary folder its files lie in. The preferences belong to the
// builder, which is why they outlive a container and can be filled before one is built.
struct Fixture
{
    QTemporaryDir root;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'765'000'000'000);
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;

    Fixture()
    {
        // The clock and the folders have to be set before restart(), since the container is built
        // from what the builder holds at that moment.
        setup.withClock(clock).withFoldersUnder(root.path());
        restart();
    }
    // Drops the old container completely before the new one is built, so the two never work on the
    // same preferences and folder at once. What was only in the old container's memory is lost;
    // what was stored is read again.
    void restart()
    {
        container.reset();
        container = setup.build();
    }
    std::shared_ptr<DownloadsNotifier> notifier() { return container->notifier(downloadsProvider); }
    // Takes the value without asking whether the read succeeded, so a test that expects a failed
    // load reads the provider itself.
    Downloads list() { return runTask(container->readAsync(downloadsProvider)).value(); }
    // Returns the raw JSON text kept for a profile. The argument defaults to the "default"
    // profile, not to the current one, so after a profile switch it still shows the first
    // profile's list. A missing key gives an empty string.
    QString stored(const QString &profile = QStringLiteral("default")) const
    {
        return setup.prefs()->getString(QStringLiteral("downloads.v1.") + profile).value_or(QString());
    }
    // Waits only for the enqueue task, not for the transfer. Once it has succeeded the record can
    // be found, but its bytes arrive later, so a test goes on with ended() or polls the record. It
    // does not mark the download as automatic, which makes it count as the user's own.
    TaskResult<void> enqueue(const QString &id, const QString &url, const QString &ext = QStringLiteral("mp4"),
                             std::optional<QString> poster = std::nullopt)
    {
        return runTask(notifier()->enqueue({.id = id, .title = QStringLiteral("Title ") + id, .url = url, .ext = ext,
                                            .poster = std::move(poster)}));
    }
    std::optional<Download> find(const QString &id) { return notifier()->get(id); }
    // Whether the download of id completed with the build's test clip in its file.
    bool savedTheTestClip(const QString &id)
    {
        const std::optional<Download> done = find(id);
        QFile file(done ? done->filePath : QString());
        // The test on done comes first because the later parts read through it. The whole file is
        // compared, so a cut or altered copy does not pass.
        return done && done->status == DownloadStatus::completed && file.open(QIODevice::ReadOnly)
               && file.readAll() == FakeMedia::testClip().file;
    }
    // Polls every 20 ms until the record has left both queued and downloading and the notifier no
    // longer runs the id. Both conditions matter: the files are examined right afterwards, so the
    // transfer must have let go of them. An id without a record never counts as ended and gives
    // false after the time limit.
    bool ended(const QString &id, int ms = 10'000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const auto d = find(id);
            if (d && d->status != DownloadStatus::downloading && d->status != DownloadStatus::queued
                && !notifier()->isRunning(id))
                return true;
            // qWait keeps the event loop running while it waits; the transfer and the fake server
            // live on that loop and would stand still under a plain sleep.
            QTest::qWait(20);
        }
        return false;
    }
    void switchProfile(const QString &id)
    {
        QVERIFY(runTask(container->notifier(currentProfileIdProvider)->set(id)).ok());
    }
    // Spells out the expected folder by hand instead of asking the code under test, so a change of
    // the folder layout shows up as a failure.
    QString folder(const QString &profile = QStringLiteral("default")) const
    {
        return QDir(root.path()).filePath(QStringLiteral("documents/downloads/") + profile);
    }
};

// Builds a record as an earlier run could have left it, with no transfer behind it. Tests rely on
// the fixed 10 bytes and the time 5 to see whether these values survive loading and copying.
Download storedDownload(const QString &id, DownloadStatus status)
{
    Download d;
    d.id = id;
    d.title = QStringLiteral("Stored");
    d.url = QStringLiteral("http://127.0.0.1:1/") + id;
    d.filePath = QStringLiteral("/tmp/none-") + id;
    d.status = status;
    d.bytesDownloaded = 10;
    d.updatedAtMs = 5;
    return d;
}

}  // namespace

// Qt Test runs each private slot as a test, and one whose name ends in _data supplies the rows for
// the slot of the same name without it. Tests share no state: each that needs a container makes
// its own Fixture. Where a test has a server too, the server is declared first, so the container
// is gone before the server stops.
class TestDownloads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("name");
        // Colons in an id become underscores, so p1:vod:42 with mp4 gives p1_vod_42.mp4.
        QTest::newRow("film") << QStringLiteral("p1:vod:42") << QStringLiteral("mp4") << QStringLiteral("p1_vod_42.mp4");
        QTest::newRow("episode with a slash")
            << QStringLiteral("p1:episode:9/1") << QStringLiteral("mkv") << QStringLiteral("p1_episode_9_1.mkv");
        // Dots and slashes are dropped from the extension, so "../x" leaves just "x" and cannot
        // lead out of the folder.
        QTest::newRow("climbing extension") << QStringLiteral("p1:vod:1") << QStringLiteral("../x")
                                            << QStringLiteral("p1_vod_1.x");
        QTest::newRow("empty extension") << QStringLiteral("p1:vod:1") << QString() << QStringLiteral("p1_vod_1.mp4");
        // Nine letters are too many for an extension, so it falls back to mp4 as an empty one
        // does.
        QTest::newRow("long extension") << QStringLiteral("a") << QStringLiteral("abcdefghi") << QStringLiteral("a.mp4");
        // An id of dots alone keeps its dots but gets an underscore in front: "_", then "..", then
        // ".ts". Without it the name would begin like the parent folder.
        QTest::newRow("dots only") << QStringLiteral("..") << QStringLiteral("ts") << QStringLiteral("_...ts");
    }
    void fileNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, ext);
        QFETCH(QString, name);
        const QString path = downloadFilePath(QStringLiteral("/data/downloads/default"), id, ext);
        QCOMPARE(QFileInfo(path).fileName(), name);
        // fileName() shows only the last part of the path, so a slash left in the id or extension
        // would pass the check above; comparing the folder catches it.
        QCOMPARE(QFileInfo(path).absolutePath(), QStringLiteral("/data/downloads/default"));
    }

    void recordReadsLeniently()
    {
        Download d = storedDownload(QStringLiteral("p:vod:1"), DownloadStatus::completed);
        d.bytesTotal = 99;
        d.autoDownloaded = true;
        // The second argument is the time to use when the record has none. This record carries its
        // own time, 5, so the 0 must not appear.
        QCOMPARE(Download::fromJson(d.toJson(), 0), d);
        // An absent poster is written as an explicit null. QJsonObject gives Undefined for a
        // missing key, and isNull() is false for that, so leaving the key out would fail here.
        QVERIFY(d.toJson().value(QStringLiteral("poster")).isNull());
        // A record with an unknown status, a fractional byte count and no time is still read:
        // "paused" becomes queued, 12.9 is cut to 12, and the time is the 777 passed in.
        QJsonObject sparse{{QStringLiteral("id"), QStringLiteral("x")}, {QStringLiteral("title"), QStringLiteral("t")},
                           {QStringLiteral("url"), QStringLiteral("u")}, {QStringLiteral("filePath"), QStringLiteral("f")},
                           {QStringLiteral("status"), QStringLiteral("paused")},
                           {QStringLiteral("bytesDownloaded"), 12.9}};
        const Download read = Download::fromJson(sparse, 777);
        QCOMPARE(read.status, DownloadStatus::queued);
        QCOMPARE(read.bytesDownloaded, 12);
        QCOMPARE(read.updatedAtMs, 777);
        QVERIFY(!read.autoDownloaded);
        // Leniency ends at the fields a record cannot do without: a missing filePath throws
        // instead of getting a default.
        sparse.remove(QStringLiteral("filePath"));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, Download::fromJson(sparse, 0));
    }

    void changesReplaceOnlyWhatTheyGive()
    {
        Download d = storedDownload(QStringLiteral("p:vod:1"), DownloadStatus::failed);
        d.bytesTotal = 99;
        d.error = QStringLiteral("Connection refused");
        d.updatedAtMs = 5;
        // copyWith takes a set of optional changes and leaves fields that are not given as they
        // were. An old error therefore survives a change of status, and the time is not advanced
        // unless it is passed.
        const Download progressed = d.copyWith({.status = DownloadStatus::downloading, .bytesDownloaded = 40});
        QCOMPARE(progressed.status, DownloadStatus::downloading);
        QCOMPARE(progressed.bytesDownloaded, 40);
        QCOMPARE(progressed.bytesTotal, std::optional<qint64>(99));
        QCOMPARE(progressed.error, d.error);
        QCOMPARE(progressed.updatedAtMs, 5);
        const Download resized = d.copyWith({.bytesTotal = 120, .error = QStringLiteral("timed out"), .updatedAtMs = 9});
        QCOMPARE(resized.status, DownloadStatus::failed);
        QCOMPARE(resized.bytesTotal, std::optional<qint64>(120));
        QCOMPARE(resized.error, std::optional<QString>(QStringLiteral("timed out")));
        QCOMPARE(resized.updatedAtMs, 9);
        QCOMPARE(d.copyWith({}), d);
    }

    void completesWithoutCredentialsInTheStore()
    {
        FakeServer server;
        // Five bytes past 2 MiB, so the last piece is a short one, and losing it would show in the
        // size checks.
        const QByteArray body(2 * 1024 * 1024 + 5, 'd');
        server.on("GET", QStringLiteral("/Videos/*"), FakeReply::text(body, 200, "video/mp4"));
        Fixture f;
        const QString url = server.url(QStringLiteral("/Videos/42/stream.mp4?api_key=s3cret&Static=true"));
        const QString poster = server.url(QStringLiteral("/poster.jpg?X-Plex-Token=t0ken"));
        QVERIFY(f.enqueue(QStringLiteral("p1:vod:42"), url, QStringLiteral("mp4"), poster).ok());
        QVERIFY(f.ended(QStringLiteral("p1:vod:42")));
        const Download done = *f.find(QStringLiteral("p1:vod:42"));
        QCOMPARE(done.status, DownloadStatus::completed);
        QCOMPARE(done.bytesDownloaded, body.size());
        QCOMPARE(done.bytesTotal, std::optional<qint64>(body.size()));
        QCOMPARE(done.filePath, QDir(f.folder()).filePath(QStringLiteral("p1_vod_42.mp4")));
        QCOMPARE(QFileInfo(done.filePath).size(), body.size());
        // The provider gives a path only for a completed download, so this also shows that it
        // follows the status of the record.
        QCOMPARE(f.container->read(localDownloadPathProvider(QStringLiteral("p1:vod:42"))),
                 std::optional<QString>(done.filePath));
        // The transfer used the real URL; the store holds neither secret.
        QCOMPARE(server.count("GET", QStringLiteral("/Videos/42/stream.mp4")), 1);
        QVERIFY(!f.stored().contains(QStringLiteral("s3cret")));
        QVERIFY(!f.stored().contains(QStringLiteral("t0ken")));
        QVERIFY(f.stored().contains(QStringLiteral("\"completed\"")));

        // Completed: a second enqueue asks nothing and changes nothing.
        const QString before = f.stored();
        // This call passes no poster, while the stored record has one. The unchanged text below
        // shows that a completed record is not rewritten with the new arguments.
        QVERIFY(f.enqueue(QStringLiteral("p1:vod:42"), url).ok());
        // Gives a wrongly started transfer time to reach the server before its requests are
        // counted; without the wait the count could be right by being early.
        QTest::qWait(50);
        QCOMPARE(server.count("GET", QStringLiteral("/Videos/42/stream.mp4")), 1);
        QCOMPARE(f.stored(), before);
    }

    // A film of each kind of media server downloads from its own link, whose key goes under the name that
    // server reads (a Jellyfin 12 server refuses the legacy "api_key"); the store keeps neither key.
    void mediaServerFilmsDownload_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addRow("emby") << int(ProviderKind::emby);
        QTest::addRow("jellyfin") << int(ProviderKind::jellyfin);
    }
    void mediaServerFilmsDownload()
    {
        QFETCH(int, kind);
        const bool jellyfin = ProviderKind(kind) == ProviderKind::jellyfin;
        FakeServer server;
        // The fake media server answers through the same FakeServer under the /media prefix, so
        // its address, not the bare server's, goes into the source.
        FakeEmbyServer emby(server, QStringLiteral("/media"));
        emby.readKeysAs(jellyfin ? FakeEmbyServer::Keys::jellyfin : FakeEmbyServer::Keys::emby);
        const QString user = emby.addUser(QStringLiteral("alice"), QStringLiteral("pw"));
        const QString movie = emby.addMovie(QStringLiteral("Clip"), 2024, 5);
        const IptvProvider source = sources::mediaServer(ProviderKind(kind), QStringLiteral("p1"), emby.url(),
                                                         emby.tokenFor(user), user);
        VodItem film;
        film.nativeId = movie;
        film.ext = FakeMedia::testClip().container;
        const QString url = vodUrl(source, film);
        // The leading "&" is part of the check: the name has to match in full, and "&ApiKey=" and
        // "&api_key=" differ in more than case.
        QVERIFY2(url.contains(jellyfin ? QStringLiteral("&ApiKey=") : QStringLiteral("&api_key=")), qPrintable(url));

        Fixture f;
        const QString id = QStringLiteral("p1:vod:") + movie;
        QVERIFY(f.enqueue(id, url, film.ext).ok());
        QVERIFY(f.ended(id));
        QVERIFY(f.savedTheTestClip(id));
        QVERIFY(!f.stored().contains(*source.token));

        // The link of the other kind is refused, as a Jellyfin 12 server refused the legacy one.
        IptvProvider other = source;
        // Only the kind changes; token, user and film stay the same. A refusal can therefore come
        // only from the form of the link.
        other.kind = jellyfin ? ProviderKind::emby : ProviderKind::jellyfin;
        const QString refusedId = QStringLiteral("p1:vod:refused");
        QVERIFY(f.enqueue(refusedId, vodUrl(other, film), film.ext).ok());
        QVERIFY(f.ended(refusedId));
        QCOMPARE(f.find(refusedId)->status, DownloadStatus::failed);
        QVERIFY(!f.stored().contains(*source.token));
    }

    void failedRecordIsReplacedInPlace()
    {
        FakeServer server;
        server.on("GET", QStringLiteral("/gone.mp4"), FakeReply::withStatus(404));
        server.on("GET", QStringLiteral("/b.mp4"), FakeReply::text("bbbb", 200, "video/mp4"));
        Fixture f;
        QVERIFY(f.enqueue(QStringLiteral("a"), server.url(QStringLiteral("/gone.mp4"))).ok());
        QVERIFY(f.ended(QStringLiteral("a")));
        const Download failed = *f.find(QStringLiteral("a"));
        QCOMPARE(failed.status, DownloadStatus::failed);
        QCOMPARE(failed.error, std::optional<QString>(QStringLiteral("The server no longer has this film.")));
        // A failed transfer must leave no file at the record's path.
        QVERIFY(!QFile::exists(failed.filePath));
        QVERIFY(f.enqueue(QStringLiteral("b"), server.url(QStringLiteral("/b.mp4"))).ok());
        QVERIFY(f.ended(QStringLiteral("b")));

        // The same address now answers with a film, so the second enqueue of "a" differs from the
        // first only in what the server sends.
        server.on("GET", QStringLiteral("/gone.mp4"), FakeReply::text("aaaa", 200, "video/mp4"));
        QVERIFY(f.enqueue(QStringLiteral("a"), server.url(QStringLiteral("/gone.mp4"))).ok());
        // Read at once after the enqueue, before waiting for the end: the old error has to go when
        // the new attempt starts, not when it succeeds. "a" is still first although "b" was added
        // later, so the record is replaced at its position and not appended.
        const Download retried = f.list().first();
        QCOMPARE(retried.id, QStringLiteral("a"));
        QVERIFY(!retried.error);
        QVERIFY(f.ended(QStringLiteral("a")));
        QCOMPARE(f.list().first().status, DownloadStatus::completed);
        QCOMPARE(f.list().size(), 2);
    }

    // A failed download starts again from its real address, which only this run knows: the store keeps
    // it without the key, and a new run cannot offer a retry that would only be refused.
    void retryUsesTheAddressItStartedWith()
    {
        FakeServer server;
        server.on("GET", QStringLiteral("/Videos/7/stream.mp4"), FakeReply::withStatus(404));
        Fixture f;
        const QString url = server.url(QStringLiteral("/Videos/7/stream.mp4?api_key=s3cret"));
        // An id that was never enqueued has no address to start from, so it cannot be retried.
        QVERIFY(!f.notifier()->canRetry(QStringLiteral("r")));
        QVERIFY(f.enqueue(QStringLiteral("r"), url).ok());
        QVERIFY(f.ended(QStringLiteral("r")));
        QCOMPARE(f.find(QStringLiteral("r"))->status, DownloadStatus::failed);
        QVERIFY(f.notifier()->canRetry(QStringLiteral("r")));

        server.on("GET", QStringLiteral("/Videos/7/stream.mp4"), FakeReply::text("vvvv", 200, "video/mp4"));
        QVERIFY(runTask(f.notifier()->retry(QStringLiteral("r"))).ok());
        QVERIFY(f.ended(QStringLiteral("r")));
        QCOMPARE(f.find(QStringLiteral("r"))->status, DownloadStatus::completed);
        // The key arrives at the server although the stored address lacks it, so retry() takes the
        // address from memory and not from the record.
        QCOMPARE(server.last().queryValue("api_key"), QStringLiteral("s3cret"));
        QVERIFY(!f.notifier()->canRetry(QStringLiteral("r")));  // nothing to retry once it is done

        server.on("GET", QStringLiteral("/Videos/8/stream.mp4"), FakeReply::withStatus(404));
        QVERIFY(f.enqueue(QStringLiteral("s"), server.url(QStringLiteral("/Videos/8/stream.mp4?api_key=k"))).ok());
        QVERIFY(f.ended(QStringLiteral("s")));
        f.restart();
        // Reading the list first makes the new container load it, so that find() and canRetry()
        // below answer from the stored records.
        QCOMPARE(f.list().size(), 2);
        QCOMPARE(f.find(QStringLiteral("s"))->status, DownloadStatus::failed);
        QVERIFY(!f.notifier()->canRetry(QStringLiteral("s")));
    }

    void unannouncedLengthLeavesTheTotalAbsent()
    {
        FakeServer server;
        const QByteArray body(600 * 1024, 'n');
        // Ten pieces, since 600 KiB is 9.4 times 64 KiB, sent 5 ms apart without a Content-Length.
        // The pauses leave time to see the download while it is under way.
        server.on("GET", QStringLiteral("/n.mkv"), FakeReply::text(body, 200, "video/x-matroska").streamed(64 * 1024, 5ms, false));
        Fixture f;
        QVERIFY(f.enqueue(QStringLiteral("n"), server.url(QStringLiteral("/n.mkv")), QStringLiteral("mkv")).ok());
        QTRY_VERIFY(f.find(QStringLiteral("n"))->bytesDownloaded > 0);
        QVERIFY(!f.find(QStringLiteral("n"))->bytesTotal);
        QVERIFY(f.ended(QStringLiteral("n")));
        QCOMPARE(f.find(QStringLiteral("n"))->bytesDownloaded, body.size());
        // The total stays absent even after completion; it is not filled in from the bytes
        // received. Code that shows progress has to cope with a completed record without a total.
        QVERIFY(!f.find(QStringLiteral("n"))->bytesTotal);
    }

    void stallFailsAfterTheSilence()
    {
        FakeServer server;
        server.on("GET", QStringLiteral("/stall.mp4"), FakeReply::hang());
        Fixture f;
        // Set before the enqueue so that it holds for this transfer, and short enough to run out
        // well inside the 10 seconds ended() waits.
        f.notifier()->setSilenceTimeout(300ms);
        QVERIFY(f.enqueue(QStringLiteral("s"), server.url(QStringLiteral("/stall.mp4"))).ok());
        QVERIFY(f.ended(QStringLiteral("s")));
        const Download d = *f.find(QStringLiteral("s"));
        QCOMPARE(d.status, DownloadStatus::failed);
        QVERIFY2(d.error && d.error->endsWith(QStringLiteral("took too long to respond.")), qPrintable(d.error.value_or("-")));
    }

    // A film whose connection closes before its announced end is a failed download, never a complete one.
    void cutDownloadFails()
    {
        // The announced length is the only sign that bytes are missing here, so the transfer has
        // to compare it with what arrived before calling the download complete.
        MisbehavingServer server(MisbehavingServer::Answer::CutLength, 3'000'000);
        Fixture f;
        QVERIFY(f.enqueue(QStringLiteral("c"), server.url(QStringLiteral("/cut.mp4"))).ok());
        QVERIFY(f.ended(QStringLiteral("c")));
        const Download d = *f.find(QStringLiteral("c"));
        QCOMPARE(d.status, DownloadStatus::failed);
        QVERIFY2(d.error && d.error->endsWith(QStringLiteral("was cut before the reply was complete. Try again.")),
                 qPrintable(d.error.value_or("-")));
        QVERIFY(!QFile::exists(d.filePath));
        QCOMPARE(f.container->read(localDownloadPathProvider(QStringLiteral("c"))), std::nullopt);
    }

    void cancelAndDeleteWhileRunning()
    {
        FakeServer server;
        const QByteArray body(4 * 1024 * 1024, 'c');
        // 64 pieces of 64 KiB, 50 ms apart, take about three seconds, long enough to cancel and
        // delete in the middle.
        server.on("GET", QStringLiteral("/slow.mp4"), FakeReply::text(body, 200, "video/mp4").streamed(64 * 1024, 50ms));
        Fixture f;
        QVERIFY(f.enqueue(QStringLiteral("a"), server.url(QStringLiteral("/slow.mp4"))).ok());
        QVERIFY(f.enqueue(QStringLiteral("b"), server.url(QStringLiteral("/slow.mp4"))).ok());
        // Both must have received bytes, so that there are files whose removal can be checked. The
        // paths are kept now because the record of "b" will be gone later.
        QTRY_VERIFY(f.find(QStringLiteral("a"))->bytesDownloaded > 0 && f.find(QStringLiteral("b"))->bytesDownloaded > 0);
        const QString fileA = f.find(QStringLiteral("a"))->filePath;
        const QString fileB = f.find(QStringLiteral("b"))->filePath;
        QVERIFY(QFile::exists(fileB));
        // A second enqueue of a running id is ignored.
        QVERIFY(f.enqueue(QStringLiteral("a"), server.url(QStringLiteral("/slow.mp4"))).ok());
        QCOMPARE(server.count("GET", QStringLiteral("/slow.mp4")), 2);

        // cancel() gives no task to wait for, so the end is polled. It deletes the file but keeps
        // the record as cancelled.
        f.notifier()->cancel(QStringLiteral("a"));
        QVERIFY(f.ended(QStringLiteral("a")));
        QCOMPARE(f.find(QStringLiteral("a"))->status, DownloadStatus::cancelled);
        QVERIFY(!QFile::exists(fileA));

        // Once the task of remove() is done, the transfer has stopped and both file and record are
        // gone, so the next lines check without polling.
        QVERIFY(runTask(f.notifier()->remove(QStringLiteral("b"))).ok());
        QVERIFY(!f.notifier()->isRunning(QStringLiteral("b")));
        QVERIFY(!f.find(QStringLiteral("b")));
        QVERIFY(!QFile::exists(fileB));
        f.restart();
        QCOMPARE(f.list().size(), 1);
        // A cancelled record keeps its status across a restart, unlike one that was still
        // downloading, which comes back as failed.
        QCOMPARE(f.list().first().status, DownloadStatus::cancelled);
    }

    void restartStatesAndLocalPaths()
    {
        Fixture f;
        QTemporaryDir files;
        Download done = storedDownload(QStringLiteral("done"), DownloadStatus::completed);
        done.filePath = files.filePath(QStringLiteral("done.mp4"));
        // The list goes into the preferences before restart(), so the new container loads it as an
        // earlier run left it.
        f.setup.prefs()->setJson(QStringLiteral("downloads.v1.default"),
                                 QJsonArray{storedDownload(QStringLiteral("running"), DownloadStatus::downloading).toJson(),
                                            storedDownload(QStringLiteral("waiting"), DownloadStatus::queued).toJson(),
                                            storedDownload(QStringLiteral("broken"), DownloadStatus::failed).toJson(),
                                            done.toJson()});
        f.restart();
        const Downloads list = f.list();
        // No transfer survives the end of a run, so a record stored as downloading is loaded as
        // failed with "Interrupted", with its 10 bytes kept. A queued one had not begun and stays
        // queued.
        QCOMPARE(list[0].status, DownloadStatus::failed);
        QCOMPARE(list[0].error, std::optional<QString>(QStringLiteral("Interrupted")));
        QCOMPARE(list[0].bytesDownloaded, 10);
        QCOMPARE(list[1].status, DownloadStatus::queued);
        // Held in memory until the next write.
        QVERIFY(f.stored().contains(QStringLiteral("\"downloading\"")));
        for (const char *id : {"running", "waiting", "broken", "missing"})
            QCOMPARE(f.container->read(localDownloadPathProvider(QString::fromLatin1(id))), std::nullopt);
        // The file does not exist yet; it is made just below. The provider goes by the completed
        // status of the record and does not look at the disk.
        QCOMPARE(f.container->read(localDownloadPathProvider(QStringLiteral("done"))), std::optional(done.filePath));

        QFile file(done.filePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(runTask(f.notifier()->remove(QStringLiteral("done"))).ok());
        QVERIFY(!QFile::exists(done.filePath));
        QCOMPARE(f.list().size(), 3);
        // Removing one record writes the whole list, and with it the state corrected on loading,
        // which until then was only in memory.
        QVERIFY(f.stored().contains(QStringLiteral("\"Interrupted\"")));
    }

    void profilesKeepTheirOwnLists()
    {
        FakeServer server;
        const QByteArray body(2 * 1024 * 1024, 'p');
        server.on("GET", QStringLiteral("/slow.mp4"), FakeReply::text(body, 200, "video/mp4").streamed(128 * 1024, 30ms));
        Fixture f;
        QVERIFY(f.enqueue(QStringLiteral("p1:vod:1"), server.url(QStringLiteral("/slow.mp4"))).ok());
        // The switch has to come while bytes are flowing, otherwise the transfer would not cross
        // from one profile to the other.
        QTRY_VERIFY(f.find(QStringLiteral("p1:vod:1"))->bytesDownloaded > 0);
        f.switchProfile(QStringLiteral("p_2"));
        QVERIFY(f.list().isEmpty());
        // The transfer started in the first profile ends in its list, in its folder.
        QTRY_VERIFY_WITH_TIMEOUT(f.stored().contains(QStringLiteral("\"completed\"")), 10'000);
        QVERIFY(f.list().isEmpty());
        // Nothing at all is written for the second profile; even an empty JSON array would fail
        // this.
        QVERIFY(f.stored(QStringLiteral("p_2")).isEmpty());
        f.switchProfile(QStringLiteral("default"));
        QCOMPARE(f.list().size(), 1);
        const Download done = f.list().first();
        QCOMPARE(done.status, DownloadStatus::completed);
        QCOMPARE(done.bytesDownloaded, body.size());
        QVERIFY(done.filePath.startsWith(f.folder()));
        QVERIFY(QFile::exists(done.filePath));
    }

    // The player's side: an episode queued ahead is automatic and goes once watched; the user's stay.
    void playerQueuesAheadAndDeletesOnlyItsOwn()
    {
        FakeServer server;
        server.on("GET", QStringLiteral("/Videos/*"), FakeReply::text("episode", 200, "video/x-matroska"));
        Fixture f;
        DownloadsForPlayer player(*f.container);
        Channel episode;
        episode.id = QStringLiteral("p1:episode:9/1");
        episode.name = QStringLiteral("Orbit 1");
        // No extension is handed over, so the mkv of the file name below comes from the path of
        // this address, in front of the query.
        episode.url = server.url(QStringLiteral("/Videos/9/stream.mkv?api_key=k"));
        QVERIFY(runTask(player.enqueueAutomatic(episode)).ok());
        QVERIFY(f.ended(episode.id));
        const Download queued = *f.find(episode.id);
        QVERIFY(queued.autoDownloaded);
        QVERIFY(queued.filePath.endsWith(QStringLiteral("/p1_episode_9_1.mkv")));
        QCOMPARE(runTask(player.localPath(episode.id)).value(), std::optional(queued.filePath));
        QVERIFY(f.enqueue(QStringLiteral("p1:episode:10"), server.url(QStringLiteral("/Videos/10/stream.mp4"))).ok());
        QVERIFY(f.ended(QStringLiteral("p1:episode:10")));

        QVERIFY(runTask(player.deleteFinishedAutomatic(episode.id)).ok());
        // Succeeds without deleting anything, since this download was not queued automatically.
        // The player can thus call it for any watched episode without first asking who queued it.
        QVERIFY(runTask(player.deleteFinishedAutomatic(QStringLiteral("p1:episode:10"))).ok());
        QVERIFY(!f.find(episode.id));
        QVERIFY(!QFile::exists(queued.filePath));
        QVERIFY(f.find(QStringLiteral("p1:episode:10")));
        QCOMPARE(runTask(player.localPath(episode.id)).value(), std::nullopt);
    }

    void plexItemsSaveTheirMediaFile()
    {
        FakeServer http;
        FakePlexServer plex(http);
        if (FakeMedia::testClip().file.isEmpty())
            QSKIP("the build made no test clip");
        const QString films = plex.addSection(QStringLiteral("Films"), QStringLiteral("movie"));
        const QString glass = plex.addMovie(films, QStringLiteral("Glass"), 2019, 5);
        plex.setToken(QStringLiteral("server-own-token"));
        IptvProvider source;
        source.id = QStringLiteral("px");
        source.name = QStringLiteral("Plex");
        source.kind = ProviderKind::plex;
        source.server = plex.url();
        source.token = plex.token();
        Fixture f;
        // The container gets its sources when it is built, hence the restart after adding one. The
        // download's id begins with this source's id, "px".
        f.setup.withSources({source});
        f.restart();
        const QString id = QStringLiteral("px:vod:") + glass;
        // What the player streams: an HLS playlist made on the fly.
        QVERIFY(f.enqueue(id, PlexClient::fromProvider(source).hlsUrl(glass)).ok());
        QVERIFY(f.ended(id));
        QVERIFY(f.savedTheTestClip(id));
        const CapturedRequest fetched = http.last();
        QVERIFY2(fetched.path.startsWith("/library/parts/"), qPrintable(fetched.path));
        QCOMPARE(fetched.queryValue("X-Plex-Token"), QStringLiteral("server-own-token"));
        QCOMPARE(http.count("GET", QStringLiteral("/video/:/transcode/universal/start.m3u8")), 0);
    }

    void repliesThatAreNoMediaFail_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("announced");
        QTest::addColumn<QString>("reason");
        const QByteArray playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXTINF:5.0,\nsession/0.ts\n#EXT-X-ENDLIST\n";
        QTest::addRow("a playlist sent as video") << playlist << QByteArray("video/mp4") << QByteArray() << "playlist";
        // The length 8 is given because the bytes contain zeros, at which a plain C string would
        // end. The literal is split because "f" is a hex digit and would otherwise be read as part
        // of the \x18 escape. The body is no playlist text, so only the content type gives it
        // away.
        QTest::addRow("a playlist by its type") << QByteArray("\x00\x00\x00\x18" "ftyp", 8)
                                                << QByteArray("application/vnd.apple.mpegurl") << QByteArray() << "playlist";
        // The type says nothing useful and the markup starts after a byte order mark and spaces,
        // so the check of the body has to look past both.
        QTest::addRow("a sign-in page") << QByteArray("\xEF\xBB\xBF  <!DOCTYPE html><html><body>Sign in</body></html>")
                                        << QByteArray("application/octet-stream") << QByteArray() << "web page";
        QTest::addRow("a JSON error") << QByteArray(R"({"error":"Unauthorized"})") << QByteArray("video/x-matroska")
                                      << QByteArray() << "JSON";
        // 4000 bytes arrive where 9000 were announced. The reason is empty because every string
        // contains the empty one: this row only asks for some error text.
        QTest::addRow("shorter than announced") << QByteArray(4000, 'v') << QByteArray("video/mp4") << QByteArray("9000")
                                                << "";
    }
    void repliesThatAreNoMediaFail()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, announced);
        QFETCH(QString, reason);
        FakeServer server;
        FakeReply reply = FakeReply::text(body, 200, type);
        if (!announced.isEmpty()) {
            // The reply's own length is switched off so that the false one added below is the only
            // Content-Length sent.
            reply.sendContentLength = false;
            reply.withHeader("Content-Length", announced);
        }
        server.on("GET", QStringLiteral("/file.mp4"), reply);
        Fixture f;
        QVERIFY(f.enqueue(QStringLiteral("s:vod:1"), server.url(QStringLiteral("/file.mp4"))).ok());
        QVERIFY(f.ended(QStringLiteral("s:vod:1")));
        const Download d = *f.find(QStringLiteral("s:vod:1"));
        QCOMPARE(d.status, DownloadStatus::failed);
        QVERIFY(d.error && !d.error->isEmpty());
        QVERIFY2(d.error->contains(reason), qPrintable(*d.error));
        QVERIFY(!QFile::exists(d.filePath));
        QCOMPARE(f.container->read(localDownloadPathProvider(QStringLiteral("s:vod:1"))), std::nullopt);
    }

    void aDownloadThatDoesNotPlayIsMarkedFailed()
    {
        Fixture f;
        Download done = storedDownload(QStringLiteral("s:vod:2"), DownloadStatus::completed);
        // Keys sorted, as older builds wrote them.
        f.setup.prefs()->setJson(QStringLiteral("downloads.v1.default"), QJsonArray{done.toJson()});
        f.restart();
        DownloadsForPlayer player(*f.container);
        QVERIFY(runTask(player.markUnplayable(QStringLiteral("s:vod:2"), QStringLiteral("no video"))).ok());
        const Download marked = *f.find(QStringLiteral("s:vod:2"));
        QCOMPARE(marked.status, DownloadStatus::failed);
        QCOMPARE(marked.error, std::optional<QString>(QStringLiteral("The downloaded file does not play: no video")));
        // A JSON object built in Qt sorts its keys, so the list loaded here was sorted. Writing it
        // again has to give the keys in the fixed order below, whatever order was read.
        QCOMPARE(jsonKeyOrders(f.stored().toUtf8()),
                 (QList<QStringList>{{"id", "title", "poster", "url", "filePath", "status", "bytesDownloaded",
                                      "bytesTotal", "error", "updatedAtMs", "autoDownloaded"}}));
        // Marking the download failed also withdraws its local path, so the player does not open
        // the same file again.
        QCOMPARE(runTask(player.localPath(QStringLiteral("s:vod:2"))).value(), std::nullopt);
    }

    void unreadableListFailsAndStays()
    {
        Fixture f;
        // The id is a number and the other required fields are missing, so the record cannot be
        // read.
        const QString broken = QStringLiteral("[{\"id\": 1}]");
        f.setup.prefs()->setString(QStringLiteral("downloads.v1.default"), broken);
        f.restart();
        const auto loaded = runTask(f.container->readAsync(downloadsProvider));
        QVERIFY(loaded.failed());
        QVERIFY(f.container->read(downloadsProvider).hasError());
        // Changes are refused while the list could not be loaded. Writing a new list would wipe
        // out stored text that could not be read, and the last check confirms that it is
        // untouched.
        QVERIFY(f.enqueue(QStringLiteral("x"), QStringLiteral("http://127.0.0.1:1/x.mp4")).failed());
        QVERIFY(runTask(f.notifier()->remove(QStringLiteral("x"))).failed());
        QCOMPARE(f.stored(), broken);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
VELMORA_TEST_GUILESS_MAIN(TestDownloads)
#include "tst_downloads.moc"
