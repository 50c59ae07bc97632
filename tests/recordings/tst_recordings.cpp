/*
 * Runs catch-up recordings from start to end against a local server and checks the three places
 * they leave traces: the notifier's list, the stored preference and the file on disk. Fixture
 * holds what outlives a run of the app (folder, preferences, clock) and rebuilds the container
 * over it, so a restart shows what was really stored. A start answers as soon as the record
 * exists; the transfer goes on in the event loop, and tests wait for it with ended() before they
 * judge the result. The first tests cover file names, ids and the record's JSON and need no
 * transfer.
 */
#include "test_main.h"

#include "data/recordings/recording_files.h"
#include "container_builder.h"
#include "data/recordings/recordings_notifier.h"
#include "fake_server.h"
#include "json_key_orders.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/services.h"
#include "platform/store/memory_credential_store.h"
#include "task_wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// The key the notifier keeps its list under. CountingPrefs watches for it too, so the two must
// stay the same.
const QString kKey = QStringLiteral("recordings.v1");

// A preference store that notes the bytes of the first recording at every write of the list.
class CountingPrefs final : public PrefStore
{
public:
    // One entry for each write of a list that isn't empty, in the order of the writes.
    QList<qint64> writtenBytes;

protected:
    std::optional<QVariant> read(const QString &key) const override
    {
        const auto it = m_values.constFind(key);
        return it == m_values.cend() ? std::nullopt : std::optional<QVariant>(*it);
    }
    void write(const QString &key, const QVariant &value) override
    {
        m_values.insert(key, value);
        if (key == kKey) {
            // The value is the whole list as JSON text, newest recording first. With a single
            // recording in a test, the first entry is the one being followed.
            const QJsonArray list = QJsonDocument::fromJson(value.toString().toUtf8()).array();
            if (!list.isEmpty())
                writtenBytes.append(qint64(list.first().toObject().value(QStringLiteral("bytesDownloaded")).toDouble()));
        }
    }
    void erase(const QString &key) override { m_values.remove(key); }
    QStringList allKeys() const override { return m_values.keys(); }

private:
    QMap<QString, QVariant> m_values;
};

// Member order matters: the container goes before the temporary folder, so a transfer still
// running is stopped before its folder is removed.
struct Fixture
{
    QTemporaryDir root;
    std::shared_ptr<CountingPrefs> prefs = std::make_shared<CountingPrefs>();
    // Stands still unless a test advances it, so two starts in a row happen in the same
    // millisecond.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'765'000'000'000);
    std::unique_ptr<ProviderContainer> container;
    QString supportRoot;

    Fixture() : supportRoot(root.path()) { restart(); }
    // Plays the app closing and opening again. The old container is dropped before the new one is
    // built, so the two never work on the same preferences and folder at once.
    void restart()
    {
        container.reset();
        container = ContainerBuilder()
                        .withClock(clock)
                        .withFoldersUnder(supportRoot)
                        .with(sharedPrefsProvider.overrideWithValue(std::static_pointer_cast<PrefStore>(prefs)))
                        .build();
    }
    // The returned pointer shares ownership, so a test that keeps it also keeps the notifier alive
    // past its container.
    std::shared_ptr<RecordingsNotifier> notifier() { return container->notifier(recordingsProvider); }
    // Waits for the list to load. find() below takes the state as it is at that moment.
    Recordings list() { return runTask(container->readAsync(recordingsProvider)).value(); }
    QString stored() const { return prefs->getString(kKey).value_or(QString()); }
    // Success here means only that the record was made; how the transfer went is told by the
    // record later. The programme begins 10,000 seconds before the clock's first time and lasts
    // 3,600, so it was over 6,400 seconds ago and counts as catch-up.
    TaskResult<Recording> start(const QString &url, const QString &title = QStringLiteral("Evening News"),
                                const QString &channelId = QStringLiteral("src:7"),
                                std::optional<QDateTime> keptUntil = std::nullopt)
    {
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'764'990'000'000);
        return runTask(notifier()->startCatchupRecording(channelId, QStringLiteral("News 7"), std::nullopt, start,
                                                         start.addSecs(3600), url, title, keptUntil));
    }
    // Gives nothing both when the list has no value yet and when the id is unknown.
    std::optional<Recording> find(const QString &id) const
    {
        const auto state = container->read(recordingsProvider);
        if (!state.hasValue())
            return std::nullopt;
        for (const Recording &r : *state.valueOrNull())
            if (r.id == id)
                return r;
        return std::nullopt;
    }
    // Waits for the record to leave the downloading state and for the transfer to stop running,
    // since either alone could be true a moment before the other. The short waits turn the event
    // loop, without which the transfer would not move. Gives false once the time is up.
    bool ended(const QString &id, int ms = 10'000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const auto r = find(id);
            if (r && r->status != RecordingStatus::downloading && !notifier()->isRunning(id))
                return true;
            QTest::qWait(20);
        }
        return false;
    }
};

// A record as the store would hold it, with the password already taken out of its address. The 10
// bytes are there for tests that check the progress survives.
Recording storedRecord(RecordingStatus status)
{
    Recording r;
    r.id = QStringLiteral("1_ab");
    r.channelId = QStringLiteral("src:1");
    r.channelName = QStringLiteral("One");
    r.title = QStringLiteral("Show");
    r.sourceUrl = QStringLiteral("http://127.0.0.1:1/timeshift/u/REDACTED/60/x/1.ts");
    r.filePath = QStringLiteral("/tmp/none.ts");
    r.programmeStart = QDateTime::fromMSecsSinceEpoch(1000);
    r.programmeStop = QDateTime::fromMSecsSinceEpoch(2000);
    r.createdAt = QDateTime::fromMSecsSinceEpoch(3000);
    r.status = status;
    r.bytesDownloaded = 10;
    return r;
}

}  // namespace

class TestRecordings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Letters, digits and dots stay, a run of blanks becomes one underscore, blanks at the ends
    // go, and other signs are dropped.
    void safeTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("safe");
        QTest::newRow("punctuation and blanks") << QStringLiteral("Match: A vs B!") << QStringLiteral("Match_A_vs_B");
        // An empty result is allowed; the id in front still gives the file a name, "17_ab_.ts".
        QTest::newRow("nothing kept") << QStringLiteral("«§!»") << QString();
        // The dots stay but the slashes go, and without a slash the dots can't lead to another
        // folder.
        QTest::newRow("path climbing") << QStringLiteral("../../etc/passwd") << QStringLiteral("....etcpasswd");
        QTest::newRow("slashes and NUL") << QStringLiteral("a/b\\c") + QChar(0) + QStringLiteral("d")
                                         << QStringLiteral("abcd");
        QTest::newRow("runs of blanks") << QStringLiteral("  a \t  b  ") << QStringLiteral("a_b");
        QTest::newRow("capped") << QString(500, u'x') << QString(kMaxSafeTitleLength, u'x');
    }
    void safeTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, safe);
        QCOMPARE(safeRecordingTitle(title), safe);
        const QString folder = QStringLiteral("/data/recordings");
        const QString path = recordingFilePath(folder, QStringLiteral("17_ab"), title);
        // The title comes from the provider's guide, so whatever it holds, the file must land
        // directly in the recordings folder.
        QCOMPARE(QFileInfo(path).absolutePath(), folder);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("17_ab_") + safe + QStringLiteral(".ts"));
    }

    // The id is the given time, an underscore and a hex part that depends on the channel. Equal
    // input must give an equal id.
    void idsAreStable()
    {
        QCOMPARE(recordingId(5, QStringLiteral("src:7")), recordingId(5, QStringLiteral("src:7")));
        QVERIFY(recordingId(5, QStringLiteral("src:7")) != recordingId(5, QStringLiteral("src:8")));
        QVERIFY(QRegularExpression(QStringLiteral("^5_[0-9a-f]+$"))
                    .match(recordingId(5, QStringLiteral("src:7")))
                    .hasMatch());
    }

    void recordRoundTripsAndRejectsUnknownStatus()
    {
        Recording r = storedRecord(RecordingStatus::completed);
        r.bytesTotal = 99;
        r.error = QStringLiteral("x");
        QCOMPARE(Recording::fromJson(r.toJson()), r);
        QJsonObject bad = r.toJson();
        bad[QStringLiteral("status")] = QStringLiteral("paused");
        // An unknown status throws instead of turning into some default, as a guessed status would
        // misreport the recording.
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, Recording::fromJson(bad));
        QJsonObject lenient = r.toJson();
        // A missing count reads as 0, and a fraction is cut, not rounded: 12.9 gives 12.
        lenient.remove(QStringLiteral("bytesDownloaded"));
        QCOMPARE(Recording::fromJson(lenient).bytesDownloaded, 0);
        lenient[QStringLiteral("bytesDownloaded")] = 12.9;
        QCOMPARE(Recording::fromJson(lenient).bytesDownloaded, 12);
    }

    // A field that isn't named in the change keeps its value, so marking a recording failed
    // doesn't lose its progress or total, and an empty change gives an equal record.
    void changesReplaceOnlyWhatTheyGive()
    {
        Recording r = storedRecord(RecordingStatus::downloading);
        r.bytesTotal = 99;
        const Recording failed = r.copyWith({.status = RecordingStatus::failed, .error = QStringLiteral("HTTP 404")});
        QCOMPARE(failed.status, RecordingStatus::failed);
        QCOMPARE(failed.error, std::optional<QString>(QStringLiteral("HTTP 404")));
        QCOMPARE(failed.bytesTotal, std::optional<qint64>(99));
        QCOMPARE(failed.bytesDownloaded, r.bytesDownloaded);
        QCOMPARE(r.copyWith({.bytesDownloaded = 7, .bytesTotal = 8}).bytesTotal, std::optional<qint64>(8));
        QCOMPARE(r.copyWith({}), r);
    }

    void completesNewestFirstWithRedactedUrl()
    {
        FakeServer server;
        // 3,145,745 bytes: the odd 17 at the end would be missing from the file if the last short
        // piece were lost.
        const QByteArray body(3 * 1024 * 1024 + 17, 'r');
        server.on("GET", QStringLiteral("/timeshift/*"), FakeReply::text(body, 200, "video/mp2t"));
        Fixture f;
        const QString url = server.url(QStringLiteral("/timeshift/user/s3cret/60/2025-12-06:05-00/7.ts"));
        auto first = f.start(url, QStringLiteral("Match: A vs B!"));
        QVERIFY2(first.ok(), qPrintable(first.message()));
        // Moves the clock on so that the second recording is plainly the newer one, which the list
        // must put first.
        f.clock->advance(5);
        auto second = f.start(url, QStringLiteral("Second"));
        QVERIFY2(second.ok(), qPrintable(second.message()));
        QCOMPARE(f.list().first().id, second.value().id);
        QVERIFY(first.value().filePath.endsWith(QStringLiteral("_Match_A_vs_B.ts")));
        QVERIFY(first.value().filePath.startsWith(QDir(f.supportRoot).filePath(QStringLiteral("support/recordings"))));
        // The password must not reach the stored text or the record. The transfer itself still
        // needs it, and the request count further down shows that the server was asked with the
        // real address.
        QVERIFY(!f.stored().contains(QStringLiteral("s3cret")));
        QVERIFY(!first.value().sourceUrl.contains(QStringLiteral("s3cret")));

        QVERIFY(f.ended(first.value().id));
        QVERIFY(f.ended(second.value().id));
        const Recording done = *f.find(first.value().id);
        QCOMPARE(done.status, RecordingStatus::completed);
        QCOMPARE(done.bytesDownloaded, body.size());
        QCOMPARE(done.bytesTotal, std::optional<qint64>(body.size()));
        QCOMPARE(QFileInfo(done.filePath).size(), body.size());
        QCOMPARE(server.count("GET", QStringLiteral("/timeshift/user/s3cret/60/2025-12-06:05-00/7.ts")), 2);
        // The store holds the end too.
        f.restart();
        QCOMPARE(f.list().size(), 2);
        // The first recording is the older one, so it comes last.
        QCOMPARE(f.list().last().status, RecordingStatus::completed);
    }

    // Two programmes of one channel saved in the same millisecond, one ending well and one failing: each
    // end lands on its own record, in memory and in the store, and the two never share a file.
    void twoRecordingsOfOneChannelAtOnceKeepTheirOwnEnds()
    {
        FakeServer server;
        const QByteArray body(2 * 1024 * 1024 + 5, 'k');
        // Sent in eight pieces of 256 KiB and one of 5 bytes, with pauses, so this transfer is
        // still under way while the other one fails.
        server.on("GET", QStringLiteral("/good.ts"),
                  FakeReply::text(body, 200, "video/mp2t").streamed(256 * 1024, 5ms));
        server.on("GET", QStringLiteral("/gone.ts"), FakeReply::withStatus(404));
        Fixture f;
        auto good = f.start(server.url(QStringLiteral("/good.ts")), QStringLiteral("Same"));
        auto gone = f.start(server.url(QStringLiteral("/gone.ts")), QStringLiteral("Same"));
        QVERIFY(good.ok() && gone.ok());
        // The clock hasn't moved and the channel is the same, so an id made from those two alone
        // would be shared, and with the same title the file would be too.
        QVERIFY(good.value().id != gone.value().id);
        QVERIFY(good.value().filePath != gone.value().filePath);
        QVERIFY(f.ended(good.value().id));
        QVERIFY(f.ended(gone.value().id));

        for (int pass = 0; pass < 2; ++pass) {
            const Recordings list = f.list();
            QCOMPARE(list.size(), 2);
            // The one started later comes first, even within the same millisecond.
            QCOMPARE(list[0].id, gone.value().id);
            QCOMPARE(list[0].status, RecordingStatus::failed);
            QCOMPARE(list[1].status, RecordingStatus::completed);
            QCOMPARE(list[1].bytesDownloaded, body.size());
            QCOMPARE(QFileInfo(list[1].filePath).size(), body.size());
            f.restart();  // the second pass reads the store
        }
    }

    // However the network cuts the body into reads, the store is written at the first report more than 1 MiB
    // past its last write, and at no other report.
    void progressIsWrittenOnlyPastEachMebibyte()
    {
        FakeServer server;
        const QByteArray body(3 * 1024 * 1024 + 512 * 1024, 'p');
        // Pieces of 100 KiB don't divide 1 MiB evenly, so no report lands exactly on the limit.
        server.on("GET", QStringLiteral("/ts.ts"),
                  FakeReply::text(body, 200, "video/mp2t").streamed(100 * 1024, 5ms));
        Fixture f;
        QList<qint64> reported;
        // Listening begins before the start, so no report is missed. It gathers each byte count
        // seen while downloading, which the expected writes are then worked out from.
        auto reports = f.container->listen(recordingsProvider, [&](const auto *, const AsyncValue<Recordings> &next) {
            if (next.hasValue() && !next.value()->isEmpty() && next.value()->first().status == RecordingStatus::downloading)
                reported.append(next.value()->first().bytesDownloaded);
        });
        auto started = f.start(server.url(QStringLiteral("/ts.ts")));
        QVERIFY(started.ok());
        QVERIFY(f.ended(started.value().id));
        QCOMPARE(f.find(started.value().id)->status, RecordingStatus::completed);
        // The start writes 0 and the end the whole size.
        QList<qint64> during = f.prefs->writtenBytes;
        // Start, end and at least one write between them; otherwise the cut below would leave
        // nothing to check.
        QVERIFY(during.size() >= 3);
        QCOMPARE(during.first(), 0);
        QCOMPARE(during.last(), body.size());
        during = during.mid(1, during.size() - 2);
        QList<qint64> expected;
        // Works out the writes from the reports themselves. If they came every 100 KiB, the first
        // one over 1,024 KiB would be 1,100, then 2,200 and 3,300; the 284 KiB left of 3,584 bring
        // no further write. Larger reads shift these numbers, but the rule stays the same.
        for (const qint64 bytes : std::as_const(reported))
            if (bytes - (expected.isEmpty() ? 0 : expected.last()) > kRecordingPersistStep)
                expected.append(bytes);
        QCOMPARE(during, expected);
        // Each write more than 1 MiB past the last, and the last report writes unless within 1 MiB of the
        // write before: one to three writes for three and a half MiB.
        QCOMPARE(reported.last(), body.size());
        QVERIFY2(!during.isEmpty() && during.size() <= 3, qPrintable(QString::number(during.size())));
        QCOMPARE_GE(body.size() - during.last(), 0);
        QCOMPARE_LE(body.size() - during.last(), kRecordingPersistStep);
    }

    void failuresLeaveNoFile_data()
    {
        // 0 is a server that answers 404, 1 one that accepts and never answers, and 2 an address
        // where the connection is refused.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        // The record keeps the words the list shows.
        QTest::newRow("404") << 0 << QStringLiteral("The server no longer has this programme.");
        QTest::newRow("never sends") << 1 << QStringLiteral("took too long to respond");
        QTest::newRow("connection refused") << 2 << QStringLiteral("Can't reach 127.0.0.1:1.");
    }
    void failuresLeaveNoFile()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        FakeServer server;
        server.on("GET", QStringLiteral("/a.ts"), kind == 1 ? FakeReply::hang() : FakeReply::withStatus(404));
        Fixture f;
        // Set before the start, so the silent server is given up after 300 ms, well inside the ten
        // seconds ended() allows.
        f.notifier()->setReceiveTimeout(300ms);
        QString url = server.url(QStringLiteral("/a.ts"));
        if (kind == 2)
            url = QStringLiteral("http://127.0.0.1:1/a.ts");
        auto started = f.start(url);
        // The start succeeds even for an address that can't work; the failure is written to the
        // record.
        QVERIFY(started.ok());
        QVERIFY(f.ended(started.value().id));
        const Recording r = *f.find(started.value().id);
        QCOMPARE(r.status, RecordingStatus::failed);
        // Only a part of the message is compared, without regard to case, so the wording around it
        // may change.
        QVERIFY2(r.error && r.error->contains(reason, Qt::CaseInsensitive), qPrintable(r.error.value_or("-")));
        QVERIFY(!QFile::exists(r.filePath));
    }

    // A failed recording starts again from its real address while the source still keeps the programme; the
    // store has the address without its password, so a later run offers no Retry that could only fail.
    void retryWhileTheProgrammeIsStillKept()
    {
        FakeServer server;
        const QString path = QStringLiteral("/timeshift/user/s3cret/60/2025-12-06:05-00/7.ts");
        server.on("GET", path, FakeReply::withStatus(404));
        Fixture f;
        // One hour after the clock's present time; the clock stands still, so the limit is reached
        // only when the test advances it.
        const QDateTime keptUntil = f.clock->now().addSecs(3600);
        auto started = f.start(server.url(path), QStringLiteral("Evening News"), QStringLiteral("src:7"), keptUntil);
        QVERIFY(started.ok());
        const QString id = started.value().id;
        QVERIFY(!f.notifier()->canRetry(id));  // running
        QVERIFY(f.ended(id));
        QCOMPARE(f.find(id)->status, RecordingStatus::failed);
        QVERIFY(f.notifier()->canRetry(id));

        // A new reply for the same path takes the place of the 404, so the retry finds the
        // programme.
        server.on("GET", path, FakeReply::text("tstststs", 200, "video/mp2t"));
        // A retry runs under the same id and reuses the record instead of adding one, and the old
        // error must be gone once it completes.
        QVERIFY(runTask(f.notifier()->retry(id)).ok());
        QVERIFY(f.ended(id));
        const Recording done = *f.find(id);
        QCOMPARE(done.status, RecordingStatus::completed);
        QCOMPARE(done.error, std::nullopt);
        QCOMPARE(QFileInfo(done.filePath).size(), 8);
        QCOMPARE(server.count("GET", path), 2);
        // A completed recording offers no retry, although its programme is still kept.
        QVERIFY(!f.notifier()->canRetry(id));

        server.on("GET", path, FakeReply::withStatus(404));
        auto again = f.start(server.url(path), QStringLiteral("Again"), QStringLiteral("src:7"), keptUntil);
        QVERIFY(again.ok() && f.ended(again.value().id));
        QVERIFY(f.notifier()->canRetry(again.value().id));
        // The real address lived in memory only. After the restart the failed record is still
        // listed, but just the address without its password is left.
        f.restart();
        QCOMPARE(f.find(again.value().id)->status, RecordingStatus::failed);
        QVERIFY(!f.notifier()->canRetry(again.value().id));

        // Past the programme's catch-up days the source has nothing left to send.
        auto late = f.start(server.url(path), QStringLiteral("Late"), QStringLiteral("src:7"), keptUntil);
        QVERIFY(late.ok() && f.ended(late.value().id));
        QVERIFY(f.notifier()->canRetry(late.value().id));
        // The clock counts in milliseconds, so this is one second past the limit.
        f.clock->advance(3601 * 1000);
        QVERIFY(!f.notifier()->canRetry(late.value().id));
        // retry() checks the limit itself, as time may have run out between showing the button and
        // pressing it. The refusal leaves the record as it was.
        auto refused = runTask(f.notifier()->retry(late.value().id));
        QVERIFY(refused.failed());
        QCOMPARE(refused.message(), QStringLiteral("This programme is no longer kept for catch-up."));
        QCOMPARE(f.find(late.value().id)->status, RecordingStatus::failed);
    }

    void unwritableFolderFailsTheStart()
    {
        Fixture f;
        // The support folder is a file, so no recordings folder can be made below it.
        QFile blocker(QDir(f.supportRoot).filePath(QStringLiteral("support")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The folder is needed before the transfer, so the start itself fails and no record is
        // added for a file that could never exist.
        auto started = f.start(QStringLiteral("http://127.0.0.1:1/a.ts"));
        QVERIFY(started.failed());
        QVERIFY2(started.message().contains(QStringLiteral("recordings folder")), qPrintable(started.message()));
        QVERIFY(f.list().isEmpty());
    }

    void cancelAndDeleteWhileRunning()
    {
        FakeServer server;
        const QByteArray body(4 * 1024 * 1024, 'c');
        // 64 pieces of 64 KiB, one every 50 ms: about 3.2 seconds, long enough to step in while
        // both transfers are running.
        server.on("GET", QStringLiteral("/slow.ts"), FakeReply::text(body, 200, "video/mp2t").streamed(64 * 1024, 50ms));
        Fixture f;
        auto a = f.start(server.url(QStringLiteral("/slow.ts")), QStringLiteral("A"));
        auto b = f.start(server.url(QStringLiteral("/slow.ts")), QStringLiteral("B"), QStringLiteral("src:8"));
        QVERIFY(a.ok() && b.ok());
        // Waits until there is a partial file, so that its absence afterwards proves it was
        // removed and not that it was never made.
        QTRY_VERIFY(f.find(a.value().id)->bytesDownloaded > 0 && QFile::exists(a.value().filePath));
        QTRY_VERIFY(f.find(b.value().id)->bytesDownloaded > 0);

        // Cancelling keeps the record, marked cancelled, and removes the file. Removing, further
        // down, takes the record away as well.
        f.notifier()->cancel(a.value().id);
        QVERIFY(f.ended(a.value().id));
        QCOMPARE(f.find(a.value().id)->status, RecordingStatus::cancelled);
        QVERIFY(!QFile::exists(a.value().filePath));

        QVERIFY(runTask(f.notifier()->remove(b.value().id)).ok());
        QTRY_VERIFY(!f.notifier()->isRunning(b.value().id));
        // Gives a late report from the stopped transfer the chance to arrive; it must bring back
        // neither the record nor the file.
        QTest::qWait(100);
        QVERIFY(!f.find(b.value().id));
        QVERIFY(!QFile::exists(b.value().filePath));
        f.restart();
        // The removal reached the store too: only the cancelled recording comes back.
        QCOMPARE(f.list().size(), 1);
        QCOMPARE(f.list().first().status, RecordingStatus::cancelled);
    }

    // The container going mid-transfer stops the transfer there and then: the notifier is freed (its
    // coroutine held it), the partial file goes, and the next start sees the record interrupted.
    void containerGoingStopsTransfers()
    {
        FakeServer server;
        const QByteArray body(4 * 1024 * 1024, 'c');
        server.on("GET", QStringLiteral("/slow.ts"), FakeReply::text(body, 200, "video/mp2t").streamed(64 * 1024, 50ms));
        Fixture f;
        auto started = f.start(server.url(QStringLiteral("/slow.ts")));
        QVERIFY2(started.ok(), qPrintable(started.message()));
        // A copy, because the list it came from goes with the container.
        const Recording record = started.value();
        QTRY_VERIFY(f.find(record.id)->bytesDownloaded > 0 && QFile::exists(record.filePath));
        // A weak pointer watches the notifier without keeping it alive; the shared one it is made
        // from is gone at the end of this statement.
        const std::weak_ptr<RecordingsNotifier> notifier = f.notifier();

        // Only the container is dropped, with no new one built yet, so the checks below see what
        // its going did by itself. No event loop turns between, so the stop has to be immediate.
        f.container.reset();
        QVERIFY(notifier.expired());
        QVERIFY(!QFile::exists(record.filePath));
        f.restart();
        // The store still said downloading, and on loading such a record can only be a transfer
        // that was cut off.
        QCOMPARE(f.list().first().error, std::optional<QString>(QStringLiteral("Interrupted")));
    }

    void interruptedAfterRestart()
    {
        // The list is read at the first request, so a value stored after the fixture is built
        // still counts as left by an earlier run.
        Fixture f;
        // Keys sorted, as older builds wrote them.
        f.prefs->setJson(kKey, QJsonArray{storedRecord(RecordingStatus::downloading).toJson()});
        const Recordings list = f.list();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().status, RecordingStatus::failed);
        QCOMPARE(list.first().error, std::optional<QString>(QStringLiteral("Interrupted")));
        // The progress made before the interruption is kept.
        QCOMPARE(list.first().bytesDownloaded, 10);
        // The corrected state is written back at once, not just shown.
        QVERIFY(f.stored().contains(QStringLiteral("\"Interrupted\"")));
        // QJsonObject had stored the keys in alphabetical order, so finding them in the record's
        // own order shows that the whole entry was written anew. Fields without a value keep their
        // keys.
        QCOMPARE(jsonKeyOrders(f.stored().toUtf8()),
                 (QList<QStringList>{{"id", "channelId", "channelName", "title", "logo", "sourceUrl", "filePath",
                                      "programmeStart", "programmeStop", "createdAt", "status", "bytesDownloaded",
                                      "bytesTotal", "error"}}));
    }

    void unreadableListIsKeptAside()
    {
        Fixture f;
        // Proper JSON, but the entry lacks the fields of a recording, so the parser accepts it and
        // the record doesn't.
        const QString broken = QStringLiteral("[{\"id\": 1}]");
        f.prefs->setString(kKey, broken);
        QVERIFY(f.list().isEmpty());
        QCOMPARE(f.stored(), broken);  // the load leaves it alone
        FakeServer server;
        server.on("GET", QStringLiteral("/a.ts"), FakeReply::text("x"));
        auto started = f.start(server.url(QStringLiteral("/a.ts")));
        QVERIFY(started.ok());
        // The first save is what would overwrite the old text, so that is when it is copied to a
        // key of its own.
        QCOMPARE(f.prefs->getString(QStringLiteral("recordings.v1.unreadable")), std::optional<QString>(broken));
        // The server was declared after the fixture and goes first, so the transfer is let finish
        // before the test returns.
        QVERIFY(f.ended(started.value().id));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestRecordings)
#include "tst_recordings.moc"
