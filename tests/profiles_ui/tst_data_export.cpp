/*
 * Checks the export of favorites, resume positions and watching history, from the text of a single
 * cell up to the file on disk. The first tests call the formatting functions directly and compare
 * their whole output, so column order and line ends count too. The later ones put stored data and
 * folders in place, build an ExportPage over the container, press a button through run() and read
 * back the file or the clipboard. The snack bar's text links the two steps, as the path of the
 * saved file is cut out of it.
 */
#include "test_main.h"
#include "account_fixture.h"
#include "container_fixture.h"
#include "data/export/export_text.h"
#include "data/favorites/favorites_notifier.h"
#include "data/library/continue_watching.h"
#include "data/playback/playback_notifier.h"
#include "fake_sync_repo.h"
#include "task_wait.h"
#include "ui/screens/export/export_data_screen.h"
#include "ui/widgets/snack_bar_host.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Position and duration are in seconds but the time of the update is in epoch milliseconds.
// Without a series the key stays unset, which exports as an empty CSV cell or a JSON null.
PlaybackPosition position(qint64 p, qint64 d, qint64 t, const QString &title, std::optional<QString> series = {})
{
    PlaybackPosition pos;
    pos.positionSeconds = p;
    pos.durationSeconds = d;
    pos.updatedAtMs = t;
    pos.title = title;
    pos.seriesKey = std::move(series);
    return pos;
}

// Local 2024-03-07 21:05:09.123 as epoch milliseconds.
qint64 fixedInstantMs()
{
    // Built in local time, and the exports write local time too, so the expected texts hold in
    // whatever time zone the test runs.
    return QDateTime(QDate(2024, 3, 7), QTime(21, 5, 9, 123)).toMSecsSinceEpoch();
}

// An export page in a window with a snack bar host, over a container the test made.
struct ExportPage
{
    QWidget window;
    ExportDataScreen *screen;

    // The window owns both the snack bar host and the screen as its children, so neither is
    // deleted here. The host needs no pointer, since SnackBarHost::of() finds it from the screen.
    // No layout is set, hence the resize by hand.
    explicit ExportPage(ProviderContainer &container)
    {
        window.resize(900, 700);
        new SnackBarHost(&window);
        screen = new ExportDataScreen(container, &window);
        screen->resize(window.size());
        window.show();
    }
    // Presses the button and returns the snack bar's text once the export ended.
    QString run(const QString &kind, ExportFormat format)
    {
        // The spy is in place before the click because an export may end while click() is still
        // running. In that case wait() would sit out its five seconds for a second signal, so it
        // is called only when nothing has been heard yet.
        QSignalSpy done(screen, &ExportDataScreen::exported);
        screen->button(kind, format)->click();
        if (done.isEmpty() && !done.wait(5000))
            return QStringLiteral("(no answer)");
        return done.first().first().toString();
    }
};

QString fileText(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that can't be opened apart from an empty one, which is a valid
    // result for a CSV export without rows.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(unreadable)");
    return QString::fromUtf8(file.readAll());
}

}  // namespace

class TestDataExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A cell gets quotes when it holds a comma, a quote, a line feed or a carriage return, and a
    // quote inside is doubled: Say "hi", then becomes "Say ""hi"", then". Other text goes out as
    // it is, and null gives an empty cell.
    void csvCell_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("cell");
        QTest::addRow("plain") << QJsonValue("abc") << "abc";
        QTest::addRow("null") << QJsonValue() << "";
        QTest::addRow("whole number") << QJsonValue(qint64(5400)) << "5400";
        QTest::addRow("comma") << QJsonValue("a,b") << "\"a,b\"";
        QTest::addRow("quote and comma") << QJsonValue("Say \"hi\", then") << "\"Say \"\"hi\"\", then\"";
        QTest::addRow("line feed") << QJsonValue("one\ntwo") << "\"one\ntwo\"";
        QTest::addRow("carriage return alone") << QJsonValue("one\rtwo") << "\"one\rtwo\"";
        QTest::addRow("formula stays") << QJsonValue("=SUM(A1)") << "=SUM(A1)";
    }
    void csvCell()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, cell);
        // The qualified name is needed: inside the class, csvCell alone means this test slot,
        // which hides the function under test.
        QCOMPARE(velmora::csvCell(value), cell);
    }

    void csvBytes()
    {
        QCOMPARE(toCsv(favoritesRows({"x:1", "x:2"})), QStringLiteral("channelId\nx:1\nx:2\n"));
        // The header line comes from the rows, so without rows there is no header either and the
        // text is empty.
        QCOMPARE(toCsv({}), QString());
        PlaybackPositions positions;
        positions.insert("film:1", position(61, 5400, fixedInstantMs(), "Say \"hi\", then"));
        // Line breaks within a title are kept unchanged inside the quotes, while each record ends
        // in a single line feed.
        positions.insert("film:2", position(1, 2, fixedInstantMs(), "cr\rlf\n", "show:9"));
        QCOMPARE(toCsv(resumeRows(positions)),
                 QStringLiteral("itemId,title,parentId,positionSec,durationSec,updatedAt\n"
                                "film:1,\"Say \"\"hi\"\", then\",,61,5400,2024-03-07T21:05:09.123\n"
                                "film:2,\"cr\rlf\n\",show:9,1,2,2024-03-07T21:05:09.123\n"));
    }

    void jsonText()
    {
        QCOMPARE(toJsonText({}), QStringLiteral("[]"));
        QCOMPARE(toJsonText(favoritesRows({"x:1", "q\"\\"})),
                 QStringLiteral("[\n  {\n    \"channelId\": \"x:1\"\n  },\n  {\n    \"channelId\": \"q\\\"\\\\\"\n  }\n]"));
        PlaybackPositions positions;
        // Letters beyond ASCII stay readable, only the tab is escaped, and the missing series is
        // written as null instead of being left out.
        positions.insert("film:1", position(61, 5400, fixedInstantMs(), "Ünïcode\t"));
        QCOMPARE(toJsonText(resumeRows(positions)),
                 QStringLiteral("[\n  {\n    \"itemId\": \"film:1\",\n    \"title\": \"Ünïcode\\t\",\n"
                                "    \"parentId\": null,\n    \"positionSec\": 61,\n    \"durationSec\": 5400,\n"
                                "    \"updatedAt\": \"2024-03-07T21:05:09.123\"\n  }\n]"));
        // The record has neither a duration nor a parent, yet the row must carry both keys as
        // null. The keys come out in the export's own column order, whereas QJsonObject itself
        // sorts them by name.
        const QJsonObject record{{"created", "2024-05-01 10:00:00.123Z"}, {"channelId", "c1"}, {"action", "stop"},
                                 {"positionMs", 1500}, {"title", "News"}};
        QCOMPARE(toJsonText({historyRow(record)}),
                 QStringLiteral("[\n  {\n    \"created\": \"2024-05-01 10:00:00.123Z\",\n    \"channelId\": \"c1\",\n"
                                "    \"title\": \"News\",\n    \"action\": \"stop\",\n    \"positionMs\": 1500,\n"
                                "    \"durationMs\": null,\n    \"parentId\": null\n  }\n]"));
    }

    void fileNameCarriesMicroseconds()
    {
        // The name takes microseconds. A remainder below the millisecond adds three digits, so
        // .123 and 456 give .123456, while a remainder of zero leaves .123. The colons of the time
        // become dashes.
        const qint64 micros = fixedInstantMs() * 1000;
        QCOMPARE(exportFileName("favorites", "csv", micros + 456), QStringLiteral("velmora_favorites_2024-03-07T21-05-09.123456.csv"));
        QCOMPARE(exportFileName("resume", "json", micros), QStringLiteral("velmora_resume_2024-03-07T21-05-09.123.json"));
        // Two exports within the same millisecond must not share a file name.
        QVERIFY(exportFileName("history", "csv", micros + 1) != exportFileName("history", "csv", micros + 2));
    }

    void savesIntoDownloads()
    {
        QTemporaryDir root;
        ContainerFixture f;
        f.setup.withFoldersUnder(root.path());
        f.prefs->setString("favorites.default", R"(["x:1","x:2"])");
        // The order matters: folders and stored favorites first, then restart(), and only then the
        // page, which is handed the container by reference.
        f.restart();
        ExportPage page(*f.container);
        const QString said = page.run("favorites", ExportFormat::csv);
        QVERIFY2(said.startsWith("Saved to " + QDir(root.path()).filePath("downloads") + "/velmora_favorites_"), qPrintable(said));
        // "Saved to " is nine characters long, so the path starts at index 9.
        QCOMPARE(fileText(said.mid(9)), QStringLiteral("channelId\nx:1\nx:2\n"));
        QVERIFY(!page.screen->isBusy());
        QCOMPARE(SnackBarHost::of(page.screen)->message(), said);
    }

    void unwritableDownloadsGoesToTheClipboard()
    {
        QTemporaryDir root;
        // A file where the folder should be: no write can succeed there, whoever runs the test.
        QFile blocker(QDir(root.path()).filePath("downloads"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // Closing leaves the empty file on disk, where it keeps the name "downloads" taken for the
        // rest of the test.
        blocker.close();
        ContainerFixture f;
        f.setup.withFoldersUnder(root.path());
        f.prefs->setString("favorites.default", R"(["x:1"])");
        f.restart();
        ExportPage page(*f.container);
        const QString said = page.run("favorites", ExportFormat::json);
        // With nothing saved, the message gives the bare file name and no path, and the clipboard
        // gets the same text the file would have held.
        QVERIFY2(said.startsWith("Copied to clipboard (velmora_favorites_") && said.endsWith(".json)"), qPrintable(said));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("[\n  {\n    \"channelId\": \"x:1\"\n  }\n]"));
    }

    void historyFetchesEveryPage()
    {
        QTemporaryDir root;
        AccountFixture account;
        const QString alice = account.addSignedInUser("alice@example.com");
        const QString bob = account.server.addUser("bob@example.com", "pw-123456");
        // At 500 rows a page, 1001 events make two full pages and a third with a single row. Each
        // event is one second younger than the one before, so c1000 is the newest and must come
        // first.
        for (int i = 0; i < 1001; ++i) {
            const QString created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i * 1000, Qt::UTC)
                                        .toString("yyyy-MM-dd HH:mm:ss.zzzZ");
            account.server.seed("scrobbles", {{"user", alice}, {"channelId", QString("c%1").arg(i)}, {"action", "stop"},
                                              {"created", created}});
        }
        // An event of another user. It must not add a row to the 1001 counted below.
        account.server.seed("scrobbles", {{"user", bob}, {"channelId", "bob"}});
        account.setup.withFoldersUnder(root.path());
        auto container = account.container();
        auto sync = runTask(container->readAsync(syncRepoProvider));
        QVERIFY(sync.ok());
        QVERIFY(sync.value()->isSignedIn());
        // Drops what signing in and opening the sync repo sent, so the requests looked at below
        // are the export's own.
        account.server.http().clearRequests();
        ExportPage page(*container);
        const QString said = page.run("history", ExportFormat::csv);
        QVERIFY2(said.startsWith("Saved to "), qPrintable(said));
        const QStringList lines = fileText(said.mid(9)).split('\n', Qt::SkipEmptyParts);
        // The header and one line for each event; the empty piece after the last line feed is
        // skipped.
        QCOMPARE(lines.size(), 1 + 1001);
        QCOMPARE(lines[0], QStringLiteral("created,channelId,title,action,positionMs,durationMs,parentId"));
        QVERIFY2(lines[1].contains(",c1000,"), qPrintable(lines[1]));  // newest first
        QStringList pages;
        for (const CapturedRequest &r : account.server.http().requests())
            if (r.path == "/api/collections/scrobbles/records") {
                pages << r.queryValue("page");
                QCOMPARE(r.queryValue("perPage"), QStringLiteral("500"));
                QCOMPARE(r.queryValue("sort"), QStringLiteral("-created"));
                QCOMPARE(r.queryValue("filter"), QStringLiteral("user = \"%1\"").arg(alice));
            }
        // The third page is short, which ends the export without a request for a fourth.
        QCOMPARE(pages, QStringList({"1", "2", "3"}));
    }

    // A server that ignores the page number stops the export at the first page with nothing new; one
    // that never ends stops it at the bound, and the snack bar says so.
    void historyStopsAtAServerThatIgnoresPages_data()
    {
        QTest::addColumn<bool>("repeats");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("rows");
        // The first answer brings 500 rows and the second the same ones again, so the export stops
        // after two requests and keeps 500 rows.
        QTest::addRow("page 1 again and again") << true << 2 << 500;
        QTest::addRow("new pages without end") << false << kHistoryMaxPages << kHistoryMaxPages * kHistoryPageSize;
    }
    void historyStopsAtAServerThatIgnoresPages()
    {
        QFETCH(bool, repeats);
        QFETCH(int, pages);
        QFETCH(int, rows);
        QTemporaryDir root;
        AccountFixture account;
        const QString alice = account.addSignedInUser("alice@example.com");
        account.setup.withFoldersUnder(root.path());
        int asked = 0;
        account.server.http().on("GET", "/api/collections/scrobbles/records", [&](const CapturedRequest &r) {
            ++asked;
            // For the repeating server the ids are the same at each call, r1_0 onwards. Rows of
            // different pages differ in nothing but the id, so that alone can tell a new row from
            // one already seen.
            const int page = repeats ? 1 : r.queryValue("page").toInt();
            QJsonArray items;
            for (int i = 0; i < kHistoryPageSize; ++i)
                items.append(QJsonObject{{"id", QString("r%1_%2").arg(page).arg(i)}, {"user", alice},
                                         {"channelId", "c"}, {"created", "2024-05-01 10:00:00.000Z"}});
            // Both totals are -1, so the export can't learn from them where the list ends and has
            // to stop by its own rules.
            return FakeReply::json(QJsonObject{{"page", page}, {"perPage", kHistoryPageSize}, {"totalItems", -1},
                                               {"totalPages", -1}, {"items", items}});
        });
        auto container = account.container();
        QVERIFY(runTask(container->readAsync(syncRepoProvider)).ok());
        ExportPage page(*container);
        const QString said = page.run("history", ExportFormat::csv);
        QVERIFY2(said.startsWith("Saved to "), qPrintable(said));
        QCOMPARE(asked, pages);
        const QString note = QString(". Only the newest %1 events were exported.").arg(rows);
        // The note belongs to the export cut off at the bound. One that ended because nothing new
        // came is complete and must not carry it.
        QCOMPARE(said.endsWith(note), !repeats);
        // The note follows the path directly, so its length is taken off along with the nine
        // characters in front.
        const QString path = repeats ? said.mid(9) : said.mid(9, said.size() - 9 - note.size());
        QCOMPARE(fileText(path).split('\n', Qt::SkipEmptyParts).size(), 1 + rows);
    }

    // Every stored position of the profile is a row, in the store's order, whether or not the page lists
    // it; the page's entries only title positions stored without a title, and its server-only rows stay out.
    void continueWatchingHoldsEveryStoredPosition()
    {
        QTemporaryDir root;
        ContainerFixture f;
        f.setup.withFoldersUnder(root.path());
        // No position is stored under this id, so Heat must not appear in the file.
        ContinueItem serverOnly;
        serverOnly.title = QStringLiteral("Heat");
        serverOnly.movie = VodItem{};
        serverOnly.movie->id = QStringLiteral("emby-1:vod:H");
        serverOnly.positionMs = 600'000;
        serverOnly.durationMs = 6'000'000;
        serverOnly.lastPlayedMs = fixedInstantMs();
        // This one has a stored position with a title of its own, and "Salt (stored)" must win
        // over the entry's "Salt".
        ContinueItem salt = serverOnly;
        salt.title = QStringLiteral("Salt");
        salt.movie->id = QStringLiteral("emby-1:vod:S");
        // Its stored title is empty, so here the entry's title, Ronin, fills the gap.
        ContinueItem untitled = serverOnly;
        untitled.title = QStringLiteral("Ronin");
        untitled.movie->id = QStringLiteral("emby-1:vod:U");
        f.setup.with(continueWatchingProvider.overrideWith([=](Ref) -> QCoro::Task<ContinueItems> {
            co_return ContinueItems{serverOnly, salt, untitled};
        }));
        // The raw strings use j as a delimiter because the text contains a closing bracket
        // followed by a quote, after "(stored)", which would end a plain raw string early. x:vod:9
        // has neither a stored title nor an entry, so its id serves as the title.
        f.prefs->setString("playback_positions.default",
                           R"j({"x:vod:9":{"p":5,"d":6,"t":1},"live:x:ts:1":{"p":1,"d":2,"t":1,"n":"News, late"},)j"
                           R"j("emby-1:vod:U":{"p":3,"d":4,"t":1,"n":""},"emby-1:vod:S":{"p":61,"d":5400,"t":1,"n":"Salt (stored)","pid":"s:1"}})j");
        f.restart();
        ExportPage page(*f.container);
        const QString said = page.run("resume", ExportFormat::csv);
        QVERIFY2(said.startsWith("Saved to "), qPrintable(said));
        // The stored time is one millisecond after the epoch, whose local date and hour depend on
        // the time zone, so the expected text is worked out here.
        const QString at = QDateTime::fromMSecsSinceEpoch(1).toString("yyyy-MM-ddTHH:mm:ss.zzz");
        // The rows are sorted by id: x:vod:9 is first in the stored text but last in the file.
        QCOMPARE(fileText(said.mid(9)),
                 QStringLiteral("itemId,title,parentId,positionSec,durationSec,updatedAt\n"
                                "emby-1:vod:S,Salt (stored),s:1,61,5400,%1\n"
                                "emby-1:vod:U,Ronin,,3,4,%1\n"
                                "live:x:ts:1,\"News, late\",,1,2,%1\n"
                                "x:vod:9,x:vod:9,,5,6,%1\n").arg(at));
    }

    void signedOutHistoryIsEmpty()
    {
        QTemporaryDir root;
        auto sync = std::make_shared<FakeSyncRepo>();
        // Being signed out is no error for the export: it still saves a file, just one without
        // events.
        sync->signedIn = false;
        ContainerFixture f;
        f.setup.withFoldersUnder(root.path()).withSync(sync);
        f.restart();
        ExportPage page(*f.container);
        const QString said = page.run("history", ExportFormat::json);
        QVERIFY2(said.startsWith("Saved to "), qPrintable(said));
        QCOMPARE(fileText(said.mid(9)), QStringLiteral("[]"));
        const QString csv = page.run("history", ExportFormat::csv);
        // An empty text here means that the file exists and has no header, since a missing one
        // would read "(unreadable)".
        QCOMPARE(fileText(csv.mid(9)), QString());
    }
};

VELMORA_TEST_MAIN(TestDataExport)
#include "tst_data_export.moc"
