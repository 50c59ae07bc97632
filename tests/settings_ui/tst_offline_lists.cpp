// The downloads and recordings lists: their texts and rows worked out without a window, then the pages on a
// test container with stored lists: order, load and failure texts, the empty views, the buttons and the
// redraws of a busy transfer.

#include "test_main.h"
#include "confirm_answer.h"
#include "container_builder.h"
#include "data/downloads/downloads_notifier.h"
#include "data/recordings/recordings_notifier.h"
#include "task_wait.h"
#include "ui/router/route_registry.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/downloads/downloads_screen.h"
#include "ui/screens/downloads/offline_list_model.h"
#include "ui/screens/downloads/offline_list_view.h"
#include "ui/screens/downloads/offline_row_delegate.h"
#include "ui/screens/downloads/offline_rows.h"
#include "ui/screens/downloads/recordings_screen.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <ctime>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

// Lets the action travel in a QVariant, which the test tables and the signal spies below use. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(velmora::OfflineAction)

namespace {

// Builds a record whose texts follow from its id: "p1:vod:1" gets the title "Title p1:vod:1",
// which the delete question is later compared with. No file is created at the path.
Download download(const QString &id, DownloadStatus status, qint64 updatedAtMs = 0)
{
    Download d;
    d.id = id;
    d.title = QStringLiteral("Title ") + id;
    d.url = QStringLiteral("http://127.0.0.1:9/movie/") + id;
    // The ids used here hold colons, so the file name is made from safeDownloadId and not from the
    // raw id.
    d.filePath = QStringLiteral("/tmp/") + safeDownloadId(id) + QStringLiteral(".mp4");
    d.status = status;
    d.updatedAtMs = updatedAtMs;
    return d;
}

// Builds a recording with fixed times, so the expected date texts can be written out. The markup
// in the channel name is there to show that it comes through as plain characters.
Recording recording(const QString &id, RecordingStatus status)
{
    Recording r;
    r.id = id;
    r.channelId = QStringLiteral("src1:42");
    r.channelName = QStringLiteral("News <b>One</b>");
    r.title = QStringLiteral("Programme ") + id;
    r.sourceUrl = QStringLiteral("http://127.0.0.1:9/timeshift/u/p/30/x/42.ts");
    r.filePath = QStringLiteral("/tmp/") + id + QStringLiteral(".ts");
    r.programmeStart = QDateTime(QDate(2026, 3, 7), QTime(9, 5));
    // Half an hour after 09:05, so 09:35. Every recording made here shares its times, so they
    // differ only in id, title, file and status.
    r.programmeStop = r.programmeStart.addSecs(1800);
    r.createdAt = r.programmeStop;
    r.status = status;
    return r;
}

// Writes the records as one compact JSON array, the form in which the tests put a list into the
// preferences. The record type needs a toJson that a QJsonArray can take.
template<typename T>
QString storedList(const QList<T> &records)
{
    QJsonArray array;
    for (const T &r : records)
        array.append(r.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A page in a routed window; "/play" keeps the channel it was given.
struct ListPage
{
    // Members are destroyed in reverse order, so the folder declared here goes last, after the
    // container and the setup that was pointed at it.
    QTemporaryDir root;
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<Router> router;
    // Filled by the page factory of the play route; while it is empty, nothing has been sent to
    // the player since the last reset.
    std::optional<Channel> played;

    explicit ListPage(const QList<Download> &downloads, const QList<Recording> &recordings = {})
    {
        setup.withFoldersUnder(root.path());
        // An empty list leaves its key unset, so such a page starts as it would with nothing ever
        // stored.
        if (!downloads.isEmpty())
            setup.prefs()->setString(QStringLiteral("downloads.v1.default"), storedList(downloads));
        if (!recordings.isEmpty())
            setup.prefs()->setString(QStringLiteral("recordings.v1"), storedList(recordings));
        // Built after the folders and the lists are in place, so the container has them from its
        // first read.
        container = setup.build();
    }
    ~ListPage()
    {
        // The router works on a stack that the window owns, so it goes first. The window follows
        // before the container, because the pages in it were made with a reference to that
        // container.
        router.reset();
        window.reset();
    }
    // Shows the screen in a new window on the same container, so one test can open several pages
    // in turn. The previous window is deleted on the way, and pointers to its page must not be
    // used after the next call.
    template<typename Screen>
    Screen *open(const PlainRoute &route)
    {
        // Dropped before the window is replaced, since the old router still refers to the stack
        // inside the old window.
        router.reset();
        window = std::make_unique<QWidget>();
        auto *stack = new QStackedWidget(window.get());
        (new QVBoxLayout(window.get()))->addWidget(stack);
        RouteRegistry registry({routes::root.path, routes::play.path, route.path});
        registry.add(routes::root, [] { return new QLabel(QStringLiteral("home")); });
        // Stands in for the player: it keeps the channel and shows a label, so a test can check
        // what would be played without opening media.
        registry.add(routes::play, [this](const Channel &channel) {
            played = channel;
            return new QLabel(QStringLiteral("player"));
        });
        registry.add(route, [this] { return new Screen(*container); });
        router = std::make_unique<Router>(registry.take(), stack);
        Router::attach(stack, router.get());
        window->resize(1000, 700);
        // The page under test is pushed over the root page, so it has something below it.
        router->go(routes::root);
        router->push(route);
        window->show();
        // Looked up by type, and null if the router did not put such a screen into the window.
        return window->findChild<Screen *>();
    }
};

// Reads the ids from the model, in row order, so the order can be checked without looking at
// painted text.
QStringList shownIds(const OfflineListPage &page)
{
    QStringList ids;
    for (const OfflineRow &row : page.model()->rows())
        ids << row.id;
    return ids;
}

}  // namespace

// A slot ending in _data fills the table for the slot of the same name, which runs once per row.
// QFETCH finds a column by name and type, so both have to match when a column is changed.
class TestOfflineLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests and fixes the local time zone, as the date texts depend on it;
    // otherwise the row given in UTC would come out differently from machine to machine.
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library read the changed variable.
        tzset();
    }

    // Tests both sides of each step of 1024. KB and MB have one decimal, GB has two, and plain
    // bytes have none.
    void byteTexts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addRow("nothing") << qint64(0) << "0 B";
        QTest::addRow("just under a KB") << qint64(1023) << "1023 B";
        QTest::addRow("one KB") << qint64(1024) << "1.0 KB";
        QTest::addRow("rounded") << qint64(1536) << "1.5 KB";
        // The unit is chosen before rounding: 1048575 is below 1048576, so it stays in KB, and
        // 1048575 / 1024 = 1023.999 is then rounded to 1024.0.
        QTest::addRow("just under a MB") << qint64(1048575) << "1024.0 KB";
        QTest::addRow("one MB") << qint64(1048576) << "1.0 MB";
        QTest::addRow("just under a GB") << qint64(1073741823) << "1024.0 MB";
        QTest::addRow("one GB") << qint64(1073741824) << "1.00 GB";
        // 5905580032 / 1073741824 is exactly 5.5, shown with two decimals.
        QTest::addRow("many GB") << qint64(5'905'580'032) << "5.50 GB";
    }
    void byteTexts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(downloads_screen::fmt(bytes), text);
    }

    // A fraction without a value stands for a bar that just moves, because the end is not known.
    // The byte text is worked out separately and names the total whenever there is one.
    void progressBlocks_data()
    {
        QTest::addColumn<qint64>("downloaded");
        QTest::addColumn<std::optional<qint64>>("total");
        QTest::addColumn<std::optional<double>>("fraction");
        QTest::addColumn<QString>("bytes");
        QTest::addRow("no total moves") << qint64(2048) << std::optional<qint64>() << std::optional<double>() << "2.0 KB";
        // A total of 0 is known but cannot be divided by, so there is no fraction, while the text
        // still shows it.
        QTest::addRow("total 0 moves") << qint64(512) << std::optional<qint64>(0) << std::optional<double>() << "512 B / 0 B";
        QTest::addRow("half") << qint64(512) << std::optional<qint64>(1024) << std::optional<double>(0.5) << "512 B / 1.0 KB";
        // 3000 / 1024 is about 2.93: the fraction is held at 1.0 so the bar does not run past its
        // end, but the text keeps the real amount, 2.9 KB.
        QTest::addRow("over the total") << qint64(3000) << std::optional<qint64>(1024) << std::optional<double>(1.0)
                                        << "2.9 KB / 1.0 KB";
    }
    void progressBlocks()
    {
        QFETCH(qint64, downloaded);
        QFETCH(std::optional<qint64>, total);
        QFETCH(std::optional<double>, fraction);
        QFETCH(QString, bytes);
        const OfflineProgress block = downloads_screen::progress(downloaded, total);
        // Compares the optionals themselves, so a missing fraction is not taken for 0.0.
        QCOMPARE(block.fraction, fraction);
        QCOMPARE(block.bytes, bytes);
    }

    // Status and glyph are stored as int, which spares the enums a metatype. The end of a row's
    // name matters: the test passes "retryable" on as the second argument of the row function, so
    // renaming a row can change its input.
    void downloadRowsByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<QList<OfflineAction>>("actions");
        using A = OfflineAction;
        const std::optional<QString> none;
        QTest::addRow("queued") << int(DownloadStatus::queued) << none << int(LineGlyph::clock) << "queued" << false
                                << QList<A>{A::remove};
        // The subtitle is empty while a transfer runs, as the progress block takes its place; this
        // is also the status that offers Cancel.
        QTest::addRow("downloading") << int(DownloadStatus::downloading) << none << int(LineGlyph::download) << ""
                                     << true << QList<A>{A::cancel, A::remove};
        QTest::addRow("completed") << int(DownloadStatus::completed) << none << int(LineGlyph::checkCircle)
                                   << "completed" << false << QList<A>{A::play, A::remove};
        QTest::addRow("failed without text") << int(DownloadStatus::failed) << none << int(LineGlyph::errorCircle)
                                             << "failed" << false << QList<A>{A::remove};
        // A text of spaces counts as no text, so the row falls back to the word for the status.
        QTest::addRow("failed, blank text") << int(DownloadStatus::failed) << std::optional<QString>(QStringLiteral(" "))
                                            << int(LineGlyph::errorCircle) << "failed" << false << QList<A>{A::remove};
        // The status 404 is turned into a sentence for the user, and the address with its name and
        // password parts does not reach the row.
        QTest::addRow("failed, raw text in words")
            << int(DownloadStatus::failed)
            << std::optional<QString>(QStringLiteral("HTTP 404 for http://h/movie/ann/s3cret/1.mp4\nNot Found"))
            << int(LineGlyph::errorCircle) << "The server no longer has this film." << false << QList<A>{A::remove};
        // Nothing is known about the cause here, so the sentence names the host alone, "h", and
        // drops both the path and the client's own words.
        QTest::addRow("failed, unknown client text in words")
            << int(DownloadStatus::failed)
            << std::optional<QString>(QStringLiteral("Request failed: http://h/movie/ann/s3cret/1.mp4\nboom"))
            << int(LineGlyph::errorCircle) << "Couldn't get this film from h. Try again later." << false
            << QList<A>{A::remove};
        // This text does not have a form that is put into words, so it stays, but the two path
        // parts after "movie" are replaced by stars.
        QTest::addRow("failed, other text redacted")
            << int(DownloadStatus::failed)
            << std::optional<QString>(QStringLiteral("boom at http://h/movie/ann/s3cret/1.mp4"))
            << int(LineGlyph::errorCircle) << "boom at http://h/movie/***/***/1.mp4" << false << QList<A>{A::remove};
        QTest::addRow("cancelled") << int(DownloadStatus::cancelled) << none << int(LineGlyph::cancelCircle)
                                   << "cancelled" << false << QList<A>{A::remove};
        // The same failed record as above, now with Retry in front of Delete: the choice comes
        // from the argument, not from the record.
        QTest::addRow("failed, retryable") << int(DownloadStatus::failed) << none << int(LineGlyph::errorCircle)
                                           << "failed" << false << QList<A>{A::retry, A::remove};
        QTest::addRow("cancelled, retryable") << int(DownloadStatus::cancelled) << none << int(LineGlyph::cancelCircle)
                                              << "cancelled" << false << QList<A>{A::retry, A::remove};
        // A finished file has nothing to repeat, so the argument changes nothing here.
        QTest::addRow("completed, retryable") << int(DownloadStatus::completed) << none << int(LineGlyph::checkCircle)
                                              << "completed" << false << QList<A>{A::play, A::remove};
    }
    void downloadRowsByStatus()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QString>, error);
        QFETCH(int, glyph);
        QFETCH(QString, subtitle);
        QFETCH(bool, progress);
        QFETCH(QList<OfflineAction>, actions);
        Download d = download(QStringLiteral("p1:vod:7"), DownloadStatus(status));
        d.error = error;
        // The row's name decides whether a retry is offered; see the table above.
        const OfflineRow row = downloads_screen::row(d, QString(QTest::currentDataTag()).endsWith("retryable"));
        QCOMPARE(int(row.glyph), glyph);
        QCOMPARE(row.subtitle, subtitle);
        QCOMPARE(row.progress.has_value(), progress);
        QCOMPARE(row.actions, actions);
        QCOMPARE(row.title, d.title);
    }

    // Differs from the downloads in its texts: a failed recording without an error has an empty
    // note, not the word "failed", and a finished one shows a film glyph.
    void recordingTilesByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<QList<OfflineAction>>("actions");
        using A = OfflineAction;
        const std::optional<QString> none;
        QTest::addRow("downloading") << int(RecordingStatus::downloading) << none << int(LineGlyph::download) << ""
                                     << true << QList<A>{A::cancel, A::remove};
        QTest::addRow("completed") << int(RecordingStatus::completed) << none << int(LineGlyph::film) << "" << false
                                   << QList<A>{A::play, A::remove};
        QTest::addRow("failed without text") << int(RecordingStatus::failed) << none << int(LineGlyph::errorCircle)
                                             << "" << false << QList<A>{A::remove};
        QTest::addRow("failed with text") << int(RecordingStatus::failed)
                                          << std::optional<QString>(QStringLiteral("Interrupted"))
                                          << int(LineGlyph::errorCircle) << "Interrupted" << false << QList<A>{A::remove};
        // The stored text is itself a finished sentence with the host and path in it. It is
        // recognised and replaced by the present wording, so lists saved with it read like new
        // ones.
        QTest::addRow("failed with an older sentence")
            << int(RecordingStatus::failed)
            << std::optional<QString>(QStringLiteral("Not found: 127.0.0.1:43267 has no “/timeshift/***/***/60/a.ts”."))
            << int(LineGlyph::errorCircle) << "The server no longer has this programme." << false
            << QList<A>{A::remove};
        QTest::addRow("cancelled") << int(RecordingStatus::cancelled) << none << int(LineGlyph::cancelCircle)
                                   << "Cancelled" << false << QList<A>{A::remove};
        QTest::addRow("failed, retryable") << int(RecordingStatus::failed) << none << int(LineGlyph::errorCircle)
                                           << "" << false << QList<A>{A::retry, A::remove};
        QTest::addRow("cancelled, retryable") << int(RecordingStatus::cancelled) << none << int(LineGlyph::cancelCircle)
                                              << "Cancelled" << false << QList<A>{A::retry, A::remove};
        // A running recording keeps Cancel and Delete even if a retry is possible, since there is
        // nothing to repeat yet.
        QTest::addRow("downloading, retryable") << int(RecordingStatus::downloading) << none << int(LineGlyph::download)
                                                << "" << true << QList<A>{A::cancel, A::remove};
    }
    void recordingTilesByStatus()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QString>, error);
        QFETCH(int, glyph);
        QFETCH(QString, note);
        QFETCH(bool, progress);
        QFETCH(QList<OfflineAction>, actions);
        Recording r = recording(QStringLiteral("1700_ab"), RecordingStatus(status));
        r.error = error;
        const OfflineRow tile =
            recordings_screen::recordingTile(r, QString(QTest::currentDataTag()).endsWith("retryable"));
        QCOMPARE(int(tile.glyph), glyph);
        QVERIFY(tile.boxedGlyph);
        // The same for every status: the channel's name with its markup characters left as they
        // are, then the start of the programme, 7 March 09:05, as "3/7 09:05".
        QCOMPARE(tile.subtitle, QStringLiteral("News <b>One</b> · 3/7 09:05"));
        QCOMPARE(tile.note, note);
        QCOMPARE(tile.progress.has_value(), progress);
        QCOMPARE(tile.actions, actions);
    }

    // The month comes first and neither part of the date is padded, while hours and minutes have
    // two digits each.
    void dateLabels_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("text");
        QTest::addRow("no padding on the date") << QDateTime(QDate(2026, 3, 7), QTime(9, 5)) << "3/7 09:05";
        QTest::addRow("two-digit date, midnight") << QDateTime(QDate(2026, 12, 31), QTime(0, 0)) << "12/31 00:00";
        QTest::addRow("evening") << QDateTime(QDate(2026, 1, 2), QTime(23, 59)) << "1/2 23:59";
        // Stored in UTC, shown in local time: 23:30 UTC is half past midnight in Berlin's winter.
        QTest::addRow("from UTC") << QDateTime(QDate(2026, 1, 31), QTime(23, 30), Qt::UTC) << "2/1 00:30";
    }
    void dateLabels()
    {
        QFETCH(QDateTime, start);
        QFETCH(QString, text);
        QCOMPARE(recordings_screen::dateLabel(start), text);
    }

    // The provider is the part of the id before the first colon, so "p1:episode:a:b" gives "p1".
    // Without a colon the whole id is taken.
    void channelsFromFiles_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("provider");
        QTest::addRow("film") << "p1:vod:7" << "p1";
        QTest::addRow("episode id with colons") << "p1:episode:a:b" << "p1";
        QTest::addRow("no colon") << "loose-item" << "loose-item";
    }
    void channelsFromFiles()
    {
        QFETCH(QString, id);
        QFETCH(QString, provider);
        Download d = download(id, DownloadStatus::completed);
        d.poster = QStringLiteral("http://127.0.0.1:9/p.jpg");
        const Channel c = downloads_screen::channel(d);
        QCOMPARE(c.id, id);
        QCOMPARE(c.providerId, provider);
        QCOMPARE(c.name, d.title);
        // The channel plays the saved file, not the address it was downloaded from.
        QCOMPARE(c.url, d.filePath);
        QCOMPARE(c.logo, d.poster);
        // A file has no archive and no guide, so the fields for those stay empty or 0.
        QVERIFY(!c.catchup);
        QCOMPARE(c.archiveDays, 0);
        QVERIFY(!c.streamId && !c.group && !c.epgChannelId && !c.seriesKey);
    }

    // The id gets the prefix "rec:", so "1700_ab" becomes "rec:1700_ab". The provider comes from
    // the channel's id, "src1:42", and the name is the programme's title, not the channel's name.
    void recordingChannel()
    {
        Recording r = recording(QStringLiteral("1700_ab"), RecordingStatus::completed);
        r.logo = QStringLiteral("http://127.0.0.1:9/logo.png");
        const Channel c = recordings_screen::channel(r);
        QCOMPARE(c.id, QStringLiteral("rec:1700_ab"));
        QCOMPARE(c.providerId, QStringLiteral("src1"));
        QCOMPARE(c.name, r.title);
        QCOMPARE(c.url, r.filePath);
        QCOMPARE(c.logo, r.logo);
        QVERIFY(!c.catchup && !c.streamId && !c.epgChannelId);
    }

    // Newest first; the rows are painted with the title elided, never as markup.
    void downloadsNewestFirst()
    {
        // Stored with the times 100, 300 and 200, so newest first means the second, the third,
        // then the first; the stored order would fail the check.
        ListPage page({download(QStringLiteral("p1:vod:1"), DownloadStatus::completed, 100),
                       download(QStringLiteral("p1:vod:2"), DownloadStatus::failed, 300),
                       download(QStringLiteral("p1:vod:3"), DownloadStatus::cancelled, 200)});
        auto *screen = page.open<DownloadsScreen>(routes::downloads);
        QVERIFY(screen);
        // The page need not have its list as soon as it opens, so this polls; reading the rows
        // earlier could find the model empty.
        QTRY_COMPARE(screen->shown(), OfflineListPage::Shown::list);
        QCOMPARE(shownIds(*screen), (QStringList{"p1:vod:2", "p1:vod:3", "p1:vod:1"}));
        QCOMPARE(screen->model()->rows()[0].subtitle, QStringLiteral("failed"));
    }

    void emptyTexts()
    {
        ListPage page({});
        auto *downloads = page.open<DownloadsScreen>(routes::downloads);
        QTRY_COMPARE(downloads->shown(), OfflineListPage::Shown::empty);
        const auto *title = downloads->findChild<QLabel *>(QStringLiteral("emptyTitle"));
        QVERIFY(title && title->text() == QStringLiteral("No downloads yet"));
        // A pixmap is null when its resource cannot be loaded, so this notices a picture that was
        // left out of the build.
        QVERIFY(!QPixmap(QStringLiteral(":/assets/empty_states/empty-downloads.png")).isNull());

        // Opening this page deletes the first window, so the downloads page and its title label
        // are not touched from here on.
        auto *recordings = page.open<RecordingsScreen>(routes::recordings);
        QTRY_COMPARE(recordings->shown(), OfflineListPage::Shown::empty);
        const auto *text = recordings->findChild<QLabel *>(QStringLiteral("recordingsEmpty"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("No recordings yet.\n\nTap a past programme on a catch-up channel in the "
                                              "EPG and choose \"Save offline\"."));
    }

    // A stored list that does not read: the error's text, the stored entry left as it was.
    void unreadableDownloadsShowTheError()
    {
        ListPage page({});
        // The id is a number where a text is expected, so the array is valid JSON but not a valid
        // list. It is written after the container is built and before the page opens.
        page.setup.prefs()->setString(QStringLiteral("downloads.v1.default"), QStringLiteral("[{\"id\": 5}]"));
        auto *screen = page.open<DownloadsScreen>(routes::downloads);
        QTRY_COMPARE(screen->shown(), OfflineListPage::Shown::message);
        QVERIFY2(screen->messageText().startsWith(QStringLiteral("Error: ")), qPrintable(screen->messageText()));
        // A failed load must not write an empty list over the entry, or the user's records would
        // be lost.
        QCOMPARE(page.setup.prefs()->getString(QStringLiteral("downloads.v1.default")), QStringLiteral("[{\"id\": 5}]"));
    }

    // The three ids run neither up nor down, so sorting them by id on the page would change the
    // order and fail the check.
    void recordingsKeepTheNotifiersOrder()
    {
        ListPage page({}, {recording(QStringLiteral("3_c"), RecordingStatus::failed),
                           recording(QStringLiteral("9_z"), RecordingStatus::completed),
                           recording(QStringLiteral("1_a"), RecordingStatus::cancelled)});
        auto *screen = page.open<RecordingsScreen>(routes::recordings);
        QTRY_COMPARE(screen->shown(), OfflineListPage::Shown::list);
        QCOMPARE(shownIds(*screen), (QStringList{"3_c", "9_z", "1_a"}));
    }

    // Play pushes the file's channel; Delete takes the record and its file away once confirmed.
    void buttonsPlayAndDelete()
    {
        ListPage page({download(QStringLiteral("p1:vod:1"), DownloadStatus::completed, 100)},
                      {recording(QStringLiteral("9_z"), RecordingStatus::completed)});
        auto *recordings = page.open<RecordingsScreen>(routes::recordings);
        QTRY_COMPARE(recordings->shown(), OfflineListPage::Shown::list);
        // Row 0, button 0. A finished recording has Play and Delete in that order, so this is
        // Play.
        recordings->list()->press(0, 0);
        QVERIFY(page.played);
        QCOMPARE(page.played->id, QStringLiteral("rec:9_z"));
        QCOMPARE(page.router->currentPath(), QStringLiteral("/play"));

        // Cleared so that the last check of this test can show that deleting did not start the
        // player.
        page.played.reset();
        auto *downloads = page.open<DownloadsScreen>(routes::downloads);
        QTRY_COMPARE(downloads->shown(), OfflineListPage::Shown::list);
        // Deleting needs a real file, so one is made in the test's own folder and the stored
        // record, with the same id, is pointed at it.
        const QString file = page.root.filePath(QStringLiteral("film.mp4"));
        QFile(file).open(QIODevice::WriteOnly);
        Download stored = download(QStringLiteral("p1:vod:1"), DownloadStatus::completed, 100);
        stored.filePath = file;
        page.setup.prefs()->setString(QStringLiteral("downloads.v1.default"), storedList(QList<Download>{stored}));
        // The page has already loaded the first version of the list; without this it would go on
        // using the old file path.
        page.container->invalidate(downloadsProvider);
        QTRY_COMPARE(downloads->shown(), OfflineListPage::Shown::list);
        // Keys: Enter presses the focused button, Right moves to the next.
        downloads->list()->setFocus();
        // A finished row starts on Play, button 0, so one step to the right reaches Delete, button
        // 1.
        QCOMPARE(downloads->list()->focusedAction(), 0);
        QTest::keyClick(downloads->list(), Qt::Key_Right);
        QCOMPARE(downloads->list()->focusedAction(), 1);
        QTest::keyClick(downloads->list(), Qt::Key_Return);
        ConfirmDialog *confirm = shownConfirm();
        QVERIFY(confirm);
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete “Title p1:vod:1”?"));
        confirm->cancelButton()->click();
        // Runs the event loop for a moment, so that a deletion started in spite of Cancel would
        // have time to show before the checks.
        QTest::qWait(50);
        QCOMPARE(downloads->shown(), OfflineListPage::Shown::list);
        QVERIFY(QFile::exists(file));
        // The Delete key asks the same question without going through the focused button.
        QTest::keyClick(downloads->list(), Qt::Key_Delete);
        confirm = shownConfirm();
        QVERIFY(confirm);
        confirm->confirmButton()->click();
        // It was the only record, so the list gives way to the empty view once the deletion is
        // done.
        QTRY_COMPARE(downloads->shown(), OfflineListPage::Shown::empty);
        QVERIFY(!QFile::exists(file));
        QVERIFY(!page.played);
    }

    // A row whose only button is Delete opens with no button focused: Space and Enter do nothing.
    void focusNeverStartsOnDelete()
    {
        // Failed rows without a retry have Delete as their single button, on both pages.
        ListPage page({download(QStringLiteral("p1:vod:2"), DownloadStatus::failed, 100)},
                      {recording(QStringLiteral("3_c"), RecordingStatus::failed)});
        // The macros return from this lambda only, so the recordings page is still tested if the
        // downloads page fails.
        const auto check = [](OfflineListPage *screen) {
            QTRY_COMPARE(screen->shown(), OfflineListPage::Shown::list);
            screen->list()->setFocus();
            // -1 means that no button has the focus, so a stray key press cannot ask for a
            // deletion.
            QCOMPARE(screen->list()->focusedAction(), -1);
            QSignalSpy pressed(screen->list(), &OfflineListView::actionTriggered);
            QTest::keyClick(screen->list(), Qt::Key_Space);
            QTest::keyClick(screen->list(), Qt::Key_Return);
            QCOMPARE(pressed.size(), 0);
            // An arrow key is a deliberate step and moves the focus from none to button 0, so
            // Delete can still be reached from the keyboard.
            QTest::keyClick(screen->list(), Qt::Key_Left);
            QCOMPARE(screen->list()->focusedAction(), 0);
        };
        check(page.open<DownloadsScreen>(routes::downloads));
        check(page.open<RecordingsScreen>(routes::recordings));
    }

    // A click on a row's button is that button; elsewhere on the row it is nothing.
    void clicksHitTheButtons()
    {
        ListPage page({download(QStringLiteral("p1:vod:1"), DownloadStatus::completed, 100)});
        auto *screen = page.open<DownloadsScreen>(routes::downloads);
        QTRY_COMPARE(screen->shown(), OfflineListPage::Shown::list);
        OfflineListView *list = screen->list();
        // The list has the keyboard from the start.
        QApplication::setActiveWindow(page.window.get());
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QSignalSpy pressed(list, &OfflineListView::actionTriggered);
        const QRect row = list->visualRect(screen->model()->index(0));
        // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to
        // the list widget around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(pressed.size(), 0);
        // The arguments ask for the first of two buttons, which is Play on a finished row. The
        // count must match the row's actions, or the click could land beside the button.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, offlineActionRect(row, 2, 0).center());
        QCOMPARE(pressed.size(), 1);
        // The second argument of the signal is the action, here taken back out of its QVariant.
        QCOMPARE(pressed[0][1].value<OfflineAction>(), OfflineAction::play);
        QVERIFY(page.played);
    }

    // A transfer reporting at a high rate redraws its row a few times; a row that comes or goes shows at once.
    void busyProgressIsThrottled()
    {
        // The model is tested on its own, with no page or view, so the signals counted below come
        // straight from it.
        OfflineListModel model;
        Download running = download(QStringLiteral("p1:vod:1"), DownloadStatus::downloading);
        running.bytesTotal = 100'000;
        model.setItems({downloads_screen::row(running)});
        // The spies start after the first fill, so that one is not counted.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        for (int i = 1; i <= 200; ++i) {
            // Goes up in steps of 500 to 200 * 500 = 100000, which is exactly the total.
            running.bytesDownloaded = i * 500;
            model.setItems({downloads_screen::row(running)});
        }
        // The event loop has not run during the updates, so nothing has been announced yet. The
        // next line runs it and gets one signal for all 200.
        QCOMPARE(changes.size(), 0);
        QTRY_COMPARE(changes.size(), 1);
        // The one redraw has the last values, not the first: 100000 / 100000 = 1.0.
        QCOMPARE(model.rows()[0].progress->fraction, std::optional<double>(1.0));

        running.status = DownloadStatus::completed;
        model.setItems({downloads_screen::row(running), downloads_screen::row(download("p1:vod:2", DownloadStatus::queued))});
        // A second row changes the shape of the list, so the reset is sent within the call, with
        // no wait. The count of 1 also shows that the progress updates before it caused no reset.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 2);
    }
};

// These tests create widgets, so unlike the playback test they use the main macro that is not the
// guiless one.
VELMORA_TEST_MAIN(TestOfflineLists)
#include "tst_offline_lists.moc"
