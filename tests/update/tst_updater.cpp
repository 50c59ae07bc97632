// The update check and the installer's download against the fake account server (the manifest) and an
// https download server: what is offered, the progress figure, the checks on the downloaded file, the
// failures and the one transfer at a time.

#include "test_main.h"
#include "container_builder.h"
#include "data/update/updater_notifier.h"
#include "fake_account_server.h"
#include "fake_server.h"
#include "platform/digest.h"
#include "platform/services.h"
#include "task_wait.h"
#include "test_tls.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

#ifdef Q_OS_MACOS
const QString kManifestPath = QStringLiteral("/latest-macos.json");
#else
// Any platform other than macOS is expected to ask for the Linux manifest.
const QString kManifestPath = QStringLiteral("/latest-linux.json");
#endif

// Shows nothing; remembers what it was asked to show and refuses when told to.
class RecordingReveal final : public FileReveal
{
public:
    QStringList shown;
    std::optional<QString> refusal;

    QCoro::Task<> reveal(QString filePath) override
    {
        // Recorded before the refusal, so a refused call still counts as an attempt. The "desktop
        // cannot show it" row relies on that when it expects an entry in shown.
        shown.append(filePath);
        if (refusal)
            throw Exception(*refusal);
        // This makes the function a coroutine, so the exception above is kept in the task and
        // reaches whoever awaits it.
        co_return;
    }
};

// 64 KiB of the repeating alphabet. A piece of 8192 bytes is 315 alphabets and two letters, so
// neighbouring pieces differ, and one lost or out of place shows when the file is compared.
QByteArray installerBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 64 * 1024; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}

// The version name follows the build, so build 42 becomes "2.0.42". There is no sha256 and no
// sizeBytes; tests that need these checks add them.
QJsonObject manifest(int build, const QString &url)
{
    return {{"buildNumber", build}, {"versionName", "2.0." + QString::number(build)}, {"url", url},
            {"notes", "Faster guide"}};
}

// One of these is made for each test run, with its own servers, folder and container. The order of
// the members matters: they are destroyed from the last to the first, so progressWatch ends before
// the progress list its callback writes to, and the container goes before the servers and the
// folder.
struct Updater
{
    FakeAccountServer account;
    // A pointer, so that the server can be made after the certificate is set up and a test can
    // destroy it in the middle of a transfer.
    std::unique_ptr<FakeServer> downloads;
    QTemporaryDir root;
    std::shared_ptr<RecordingReveal> reveal = std::make_shared<RecordingReveal>();
    // Read when start() builds the container, so a test has to change it before that call. The
    // default is one below the build 42 that most tests offer.
    QString localBuild = QStringLiteral("41");
    std::unique_ptr<ProviderContainer> container;
    QList<std::optional<double>> progress;   // every progress figure the state went through
    ProviderSubscription progressWatch;
    QByteArray installer = installerBytes();

    Updater()
    {
        trustTestCertificate();
        downloads = std::make_unique<FakeServer>(FakeServer::tls);
    }

    // May be called again while the container runs; later checks then get the new manifest. The
    // handler keeps its own copy of the JSON, because it is called long after this function
    // returns.
    void offer(const QJsonObject &json)
    {
        account.on("GET", kManifestPath, [json](const CapturedRequest &) { return FakeReply::json(json); });
    }
    // The installer in pieces, so progress arrives in steps.
    void serve(const QString &path, qsizetype pieces, std::chrono::milliseconds interval, bool withLength = true)
    {
        // The number of pieces sets the size of each by integer division: 8 pieces are 8192 bytes
        // each, while 10 give 6553 bytes and leave 6 over.
        FakeReply reply = FakeReply::text(installer, 200, "application/octet-stream");
        reply.streamed(installer.size() / pieces, interval, withLength);
        downloads->on("GET", path, reply);
    }
    // Build 42 on offer, its installer served at path.
    void offerServed(const QString &path, qsizetype pieces, std::chrono::milliseconds interval, bool withLength = true)
    {
        offer(manifest(42, downloads->url(path)));
        serve(path, pieces, interval, withLength);
    }
    // Where the tests look for the downloaded file, inside the temporary folder that start() hands
    // to the container.
    [[nodiscard]] QString cache() const { return root.filePath("cache"); }

    // Builds the container with the fake server, the temporary folders, the chosen build number
    // and the recording reveal. The manifest has to be on offer before this call, because building
    // the notifier leads to a first check without anyone asking for it.
    std::shared_ptr<UpdaterNotifier> start()
    {
        ContainerBuilder setup;
        setup.withAccountServer(account)
            .withFoldersUnder(root.path())
            .with(packageInfoProvider.overrideWithValue(PackageInfo{"2.0.0", localBuild}))
            .with(fileRevealProvider.overrideWithValue(std::static_pointer_cast<FileReveal>(reveal)));
        container = setup.build();
        // Watching begins before the notifier is handed out, so no figure of a download started by
        // the test is missed. Only changes of the figure are kept: a check that just sets the
        // offer adds nothing, and neither does the same figure set twice.
        progressWatch = container->listen(updaterProvider, [this](const UpdateState *previous, const UpdateState &next) {
            if (!previous || previous->progress != next.progress)
                progress.append(next.progress);
        });
        return container->notifier(updaterProvider);
    }
    [[nodiscard]] UpdateState state() const { return container->read(updaterProvider); }
    [[nodiscard]] bool offered() const { return state().available.has_value(); }
    // Offered by the check that the first build runs by itself.
    std::shared_ptr<UpdaterNotifier> startOffered()
    {
        // QVERIFY cannot be used in a function that returns a value, so a check that offers
        // nothing in time gives a null pointer, which the callers test for.
        auto updater = start();
        if (!waitUntil([this] { return offered(); }))
            return nullptr;
        return updater;
    }
    [[nodiscard]] bool settled() const
    {
        // An empty progress figure is not enough, because it is also empty before a download
        // starts. Only together with a launch or an error does it mean that the download has
        // ended.
        const UpdateState s = state();
        return !s.progress && (s.launched || s.error);
    }
};

}  // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkOffersOnlyANewerWellFormedBuild_data()
    {
        QTest::addColumn<QString>("localBuild");
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("offered");

        const QString https = QStringLiteral("https://dl.example.com/velmora-42.AppImage");
        QTest::newRow("newer build") << "41" << manifest(42, https) << true;
        QTest::newRow("same build") << "42" << manifest(42, https) << false;
        QTest::newRow("older build") << "43" << manifest(42, https) << false;
        // A local build that cannot be read as a number counts as older than any offered here,
        // even build 1, so such an installation is still offered updates.
        QTest::newRow("local build not a number") << "abc" << manifest(1, https) << true;
        QJsonObject sized = manifest(42, https);
        sized["sizeBytes"] = 123456;
        QTest::newRow("sizeBytes a number") << "41" << sized << true;
        // The row above already holds its own copy of the object, so changing it here affects only
        // the next row.
        sized["sizeBytes"] = "123456";
        QTest::newRow("sizeBytes a text") << "41" << sized << false;
        QTest::newRow("plain http download") << "41" << manifest(42, "http://dl.example.com/v.AppImage") << false;
        QJsonObject unnamed = manifest(42, https);
        unnamed.remove("versionName");
        QTest::newRow("no versionName") << "41" << unnamed << false;
        QJsonObject textBuild = manifest(42, https);
        textBuild["buildNumber"] = "42";
        QTest::newRow("buildNumber a text") << "41" << textBuild << false;
    }
    void checkOffersOnlyANewerWellFormedBuild()
    {
        QFETCH(QString, localBuild);
        QFETCH(QJsonObject, json);
        QFETCH(bool, offered);

        Updater u;
        // Both the local build and the manifest have to be in place before start(), which reads
        // the one and leads to a check of the other.
        u.localBuild = localBuild;
        u.offer(json);
        auto updater = u.start();
        // The first build checks by itself; a second check must give the same answer.
        QVERIFY(waitUntil([&] { return u.account.http().count("GET", kManifestPath) == 1; }));
        QVERIFY(runTask(updater->check()).ok());
        // Exactly two: the first check, waited for above, and the explicit one. Without that wait
        // the two could overlap and the count would say little.
        QCOMPARE(u.account.http().count("GET", kManifestPath), 2);
        QCOMPARE(u.offered(), offered);
        // An offer has to carry the whole manifest, not just the build number. Without one the
        // state equals a fresh one, so a refused manifest leaves no error behind either.
        if (offered)
            QCOMPARE(*u.state().available, UpdateManifest::fromJson(json));
        else
            QCOMPARE(u.state(), UpdateState{});
    }

    void checkFailuresAreSilentAndKeepTheOffer()
    {
        Updater u;
        u.offer(manifest(42, u.downloads->url("/v.AppImage")));
        auto updater = u.startOffered();
        QVERIFY(updater);
        const UpdateState offered = u.state();

        // Two kinds of failure follow: an error status, and a reply with status 200 whose JSON
        // breaks off in the middle. Neither may make the task fail or change the state compared
        // with the snapshot.
        u.account.fail("GET", kManifestPath, 500, {}, 1);
        QVERIFY(runTask(updater->check()).ok());
        QCOMPARE(u.state(), offered);
        u.account.http().on("GET", kManifestPath, FakeReply::text("{\"buildNumber\": 4", 200, "application/json"));
        QVERIFY(runTask(updater->check()).ok());
        QCOMPARE(u.state(), offered);

        // A later check without a newer build takes the offer back; dismiss does too.
        u.offer(manifest(41, u.downloads->url("/v.AppImage")));
        // Build 41 equals the local build, so this check succeeds and finds nothing newer. That
        // clears the offer, unlike the failed checks above, which keep it.
        QVERIFY(runTask(updater->check()).ok());
        QCOMPARE(u.state(), UpdateState{});
        u.offer(manifest(42, u.downloads->url("/v.AppImage")));
        QVERIFY(runTask(updater->check()).ok());
        QVERIFY(u.offered());
        updater->dismiss();
        QCOMPARE(u.state(), UpdateState{});
    }

    void noCheckOnceTheContainerIsGone()
    {
        Updater u;
        u.offer(manifest(42, u.downloads->url("/v.AppImage")));
        // The returned notifier is dropped at once, so the test itself does not keep it alive past
        // the container.
        u.start();
        u.progressWatch.close();
        u.container.reset();
        // Lets the event loop run for a while, so a check that was still scheduled would get its
        // chance to send a request.
        QTest::qWait(100);
        QCOMPARE(u.account.http().count("GET", kManifestPath), 0);
    }

    // A check or a download still running when the container goes ends there: nothing is left holding the
    // notifier (such a check was reported at exit by the sanitizer).
    void aRunningCheckOrDownloadEndsWithTheContainer_data()
    {
        QTest::addColumn<bool>("downloading");
        QTest::newRow("check") << false;
        QTest::newRow("download") << true;
    }
    void aRunningCheckOrDownloadEndsWithTheContainer()
    {
        QFETCH(bool, downloading);
        Updater u;
        std::shared_ptr<UpdaterNotifier> updater;
        if (downloading) {
            u.offer(manifest(42, u.downloads->url("/v.AppImage")));
            // This reply never completes, so the download is certain to be still running when the
            // container goes.
            u.downloads->on("GET", "/v.AppImage", FakeReply::hang());
            updater = u.startOffered();
            QVERIFY(updater);
            // A QCoro task starts running when it is called, so the request goes out without being
            // awaited. The Task object itself is gone at the end of this block, while the transfer
            // still hangs.
            [[maybe_unused]] QCoro::Task<> running = updater->downloadAndInstall();
            QVERIFY(waitUntil([&] { return u.downloads->count("GET", "/v.AppImage") == 1; }));
        } else {
            u.account.hang("GET", kManifestPath);
            updater = u.start();
            QVERIFY(waitUntil([&] { return u.account.http().count("GET", kManifestPath) == 1; }));
        }
        // Watches the notifier without owning it. The test's own pointer is released next, so
        // after the container is gone only a suspended check or download could still hold it. The
        // test expects it to have expired at once, without another turn of the event loop.
        const std::weak_ptr<UpdaterNotifier> held = updater;
        updater.reset();
        u.progressWatch.close();
        u.container.reset();
        QVERIFY(held.expired());
    }

    void downloadsIntoTheCacheChecksTheSumAndShowsTheFile()
    {
        Updater u;
        // The path's odd suffix is reduced to letters and digits.
        const QString url = u.downloads->url("/builds/Velmora%20Setup.App-Image");
        QJsonObject json = manifest(42, url);
        // Sent in upper case, so the download passes only if the comparison does not depend on the
        // case of the digits.
        json["sha256"] = sha256Hex(u.installer).toUpper();
        u.offer(json);
        // The server is given the decoded path, with a space, while the URL in the manifest
        // carries %20.
        u.serve("/builds/Velmora Setup.App-Image", 8, 20ms);
        const QString target = QDir(u.cache()).filePath("velmora-42.AppImage");
        // An earlier download of the same build goes first.
        QVERIFY(QDir().mkpath(u.cache()));
        // Other content under the target's name. Comparing the whole file at the end would show it
        // if the old bytes were kept or the new ones appended to them.
        QFile stale(target);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale and longer than nothing");
        stale.close();

        auto updater = u.startOffered();
        QVERIFY(updater);
        auto done = runTask(updater->downloadAndInstall());
        QVERIFY2(done.ok(), qPrintable(done.message()));

        const UpdateState state = u.state();
        QVERIFY2(!state.error, qPrintable(state.error.value_or(QString())));
        QVERIFY(state.launched);
        QVERIFY(!state.progress);
        // The offer stays in the state after a successful launch; only the progress figure is
        // cleared.
        QVERIFY(state.available);
        QCOMPARE(u.reveal->shown, QStringList{target});
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), u.installer);

        // 0 first, then rising fractions up to the whole, then cleared.
        QVERIFY(u.progress.size() >= 4);
        QCOMPARE(u.progress.first(), std::optional<double>(0.0));
        QCOMPARE(u.progress.last(), std::optional<double>());
        // Leaves out the first entry, which is 0, and the last, which is empty. Each figure
        // between must be greater than the one before it. Pieces can arrive joined together, so
        // the test does not ask for eight steps of 0.125.
        for (qsizetype i = 1; i + 1 < u.progress.size(); ++i) {
            QVERIFY(u.progress[i] && *u.progress[i] > *u.progress[i - 1] && *u.progress[i] <= 1.0);
        }
        // The entry before the last is exactly 1, so the full figure was shown before it was
        // cleared.
        QCOMPARE(u.progress[u.progress.size() - 2], std::optional<double>(1.0));
        QCOMPARE(u.downloads->count("GET", "/builds/Velmora Setup.App-Image"), 1);
    }

    void withoutALengthProgressStaysZeroUntilTheEnd()
    {
        Updater u;
        u.offerServed("/v", 4, 20ms, false);
        auto updater = u.startOffered();
        QVERIFY(updater);
        QVERIFY(runTask(updater->downloadAndInstall()).ok());
        // Just two changes: 0 at the start and empty at the end. With no length there is no total
        // to work out a fraction from.
        QCOMPARE(u.progress, (QList<std::optional<double>>{0.0, std::nullopt}));
        QVERIFY(u.state().launched);
        // No suffix in the path: the fallback extension.
        QCOMPARE(u.reveal->shown, QStringList{QDir(u.cache()).filePath("velmora-42.bin")});
    }

    void downloadFailuresAreReported_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("fileLeft");
        QTest::addColumn<bool>("shown");

        QTest::newRow("server refuses") << 404 << QString() << QString() << "Update failed: The server no longer has the update." << false
                                         << false;
        // Well formed, so the manifest is accepted and offered, but not the sum of the installer.
        // The failure can therefore only come after the file has been downloaded, and the file
        // must be gone afterwards.
        QTest::newRow("checksum mismatch") << 200 << QString(64, 'a') << QString()
                                           << "Update failed: checksum mismatch" << false << false;
        // The download itself succeeds here, so the file is kept for the user to open by hand. The
        // expected text stops before the path, which differs with each temporary folder.
        QTest::newRow("desktop cannot show it") << 200 << QString() << "No file manager and no folder"
                                                << "Couldn't open installer. The update was saved to " << true
                                                << true;
    }
    void downloadFailuresAreReported()
    {
        QFETCH(int, status);
        QFETCH(QString, sha256);
        QFETCH(QString, refusal);
        QFETCH(QString, error);
        QFETCH(bool, fileLeft);
        QFETCH(bool, shown);

        Updater u;
        QJsonObject json = manifest(42, u.downloads->url("/v.deb"));
        // The field is added only for the mismatch row; in the other rows the manifest has no sum
        // to compare with.
        if (!sha256.isEmpty())
            json["sha256"] = sha256;
        u.offer(json);
        if (status == 200)
            u.serve("/v.deb", 2, 10ms);
        else
            u.downloads->on("GET", "/v.deb", FakeReply::withStatus(status));
        if (!refusal.isEmpty())
            u.reveal->refusal = refusal;
        auto updater = u.startOffered();
        QVERIFY(updater);
        // The task succeeds even though the download fails: failures are reported through the
        // state, not thrown at the caller.
        QVERIFY(runTask(updater->downloadAndInstall()).ok());

        const UpdateState state = u.state();
        QVERIFY(state.error);
        QVERIFY2(state.error->startsWith(error), qPrintable(*state.error));
        QVERIFY(!state.progress);
        QVERIFY(!state.launched);
        QVERIFY(state.available);   // the banner can offer it again
        QCOMPARE(QFile::exists(QDir(u.cache()).filePath("velmora-42.deb")), fileLeft);
        QCOMPARE(!u.reveal->shown.isEmpty(), shown);
        // Where the file is, for the banner to say and copy; never the desktop's own words.
        const QString saved = QDir(u.cache()).filePath("velmora-42.deb");
        // Only the row where the file was kept has a path to report. After a refused download or a
        // wrong sum there is no file, so there must be no path either.
        QCOMPARE(state.savedPath, shown ? std::optional<QString>(saved) : std::nullopt);
        if (shown) {
            QVERIFY2(state.error->contains(saved), qPrintable(*state.error));
            QVERIFY(!state.error->contains(refusal));
        }

        // A later try starts clean.
        u.downloads->on("GET", "/v.deb", FakeReply::text(u.installer));
        u.reveal->refusal.reset();
        // The server now sends the whole installer and the reveal no longer refuses, so two of the
        // rows succeed this time. The mismatch row fails again, because the offered manifest still
        // holds the wrong sum.
        auto again = runTask(updater->downloadAndInstall());
        QVERIFY(again.ok());
        QCOMPARE(u.state().error.has_value(), !sha256.isEmpty());
    }

    // A download that passes the manifest's "sizeBytes" stops there, leaving no file; one of exactly that
    // size is installed.
    void downloadStopsPastTheAnnouncedSize_data()
    {
        QTest::addColumn<int>("extraBytes");
        QTest::addColumn<bool>("withLength");
        QTest::newRow("one byte more, announced") << 1 << true;
        // With no length announced, the excess can be noticed only by counting the bytes as they
        // arrive.
        QTest::newRow("one byte more, chunked") << 1 << false;
        QTest::newRow("exactly the size") << 0 << false;
    }
    void downloadStopsPastTheAnnouncedSize()
    {
        QFETCH(int, extraBytes);
        QFETCH(bool, withLength);
        Updater u;
        QJsonObject json = manifest(42, u.downloads->url("/v.deb"));
        // The announced size is lowered rather than the file made longer: with one extra byte the
        // manifest says 65535 and the server sends 65536. With none the two are equal, which must
        // still pass.
        json["sizeBytes"] = double(u.installer.size() - extraBytes);
        u.offer(json);
        u.serve("/v.deb", 4, 5ms, withLength);
        auto updater = u.startOffered();
        QVERIFY(updater);
        QVERIFY(runTask(updater->downloadAndInstall()).ok());
        const UpdateState state = u.state();
        if (extraBytes == 0) {
            QVERIFY2(!state.error, qPrintable(state.error.value_or(QString())));
            QVERIFY(state.launched);
            return;
        }
        QVERIFY(state.error);
        QVERIFY2(state.error->startsWith("Update failed: the download is larger than the "), qPrintable(*state.error));
        QVERIFY(!QFile::exists(QDir(u.cache()).filePath("velmora-42.deb")));
        // The excess is caught before the desktop is asked to show anything.
        QVERIFY(u.reveal->shown.isEmpty());
    }

    void aTransferCutAtHalfLeavesNoFile()
    {
        Updater u;
        // Ten pieces 150 ms apart take about a second and a half, which leaves time to see the
        // half-way figure and cut the connection before the end.
        u.offerServed("/v.AppImage", 10, 150ms);
        auto updater = u.startOffered();
        QVERIFY(updater);
        // Started but not waited for, because the test has to act while the transfer runs.
        auto running = updater->downloadAndInstall();
        // An empty figure counts as 0 here, so the wait also covers the time before the download
        // has set one.
        QVERIFY(waitUntil([&] { return u.state().progress.value_or(0) >= 0.5; }));
        // Destroying the server drops the connection with part of the installer already received.
        u.downloads.reset();
        QVERIFY(waitUntil([&] { return u.settled(); }));

        const UpdateState state = u.state();
        QVERIFY(state.error);
        QVERIFY2(state.error->startsWith("Update failed: "), qPrintable(*state.error));
        QVERIFY(!state.launched);
        QVERIFY(!QFile::exists(QDir(u.cache()).filePath("velmora-42.AppImage")));
        QVERIFY(u.reveal->shown.isEmpty());
    }

    void oneTransferWhateverIsClickedMeanwhile()
    {
        Updater u;
        // No length, so nothing but the start sets the progress figure.
        u.offerServed("/v.AppImage", 4, 150ms, false);
        auto updater = u.startOffered();
        QVERIFY(updater);
        auto first = updater->downloadAndInstall();
        // The second click must come while the transfer is really under way, so the test first
        // waits until the server has seen the request.
        QVERIFY(waitUntil([&] { return u.downloads->count("GET", "/v.AppImage") == 1; }));
        QVERIFY(runTask(updater->downloadAndInstall()).ok());   // the second click

        // Dismissed and found again while the transfer runs: the progress figure is gone, the flag is not.
        updater->dismiss();
        // The dismissal took the offer away, so this call has nothing to download and must return
        // without starting anything.
        QVERIFY(runTask(updater->downloadAndInstall()).ok());
        QVERIFY(runTask(updater->check()).ok());
        QVERIFY(u.offered());
        QVERIFY(!u.state().progress);
        // The state now looks idle, with an offer and no progress figure. A guard that looked only
        // at the state would start a second transfer here.
        QVERIFY(runTask(updater->downloadAndInstall()).ok());

        // The first transfer still finishes and reports its launch, although the state was reset
        // while it ran.
        QVERIFY(waitUntil([&] { return u.state().launched; }));
        QCOMPARE(u.downloads->count("GET", "/v.AppImage"), 1);
        // One request and one file shown, after four calls to downloadAndInstall() in all.
        QCOMPARE(u.reveal->shown.size(), 1);
        QVERIFY(!u.state().progress);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
