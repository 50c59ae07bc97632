// The film page on a test container: resume and restart, where a similar film leads and what back does
// then, the heart and the watchlist button by source and account, the share link, the extras, the
// download button's confirmation and retry, and the watchlist action against a fake Plex Discover.

#include "test_main.h"
#include "detail_fixture.h"
#include "task_wait.h"
#include "data/catalogue/catalogue_urls.h"
#include "data/downloads/downloads_notifier.h"
#include "data/playback/playback_notifier.h"
#include "data/servers/plex_account_notifier.h"
#include "ui/screens/library/detail/detail_bar_actions.h"
#include "ui/screens/library/detail/detail_poster.h"
#include "ui/screens/library/detail/download_button.h"
#include "ui/screens/library/detail/extras_rail.h"
#include "ui/screens/library/detail/plex_watchlist_action.h"
#include "ui/screens/library/detail/similar_rails.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/line_icons.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Wraps each item in an object under "Metadata" and puts them all into one search group, in the
// order given. The order matters to the tests, since the first movie in the reply is the one that
// counts.
QJsonObject discoverReply(const QJsonArray &metadata)
{
    QJsonArray results;
    for (const QJsonValue &item : metadata)
        results.append(QJsonObject{{"Metadata", item}});
    return QJsonObject{{"MediaContainer", QJsonObject{{"SearchResults", QJsonArray{QJsonObject{{"SearchResult", results}}}}}}};
}

// Goes through the router, as the app's own navigation does, and then checks that the page exists.
// A failed QVERIFY marks the test as failed but returns from this helper only, not from the test
// that called it.
void openFilmPage(DetailFixture &f, const IptvProviderPtr &source, const VodItem &film)
{
    f.router->push(routes::movieDetail, MovieDetailKey{source, film});
    QVERIFY(f.film());
}

// Stores the token in the fixture's setup, so the tests call it before start() and the account is
// there when the page first asks for it.
void linkPlexAccount(DetailFixture &f)
{
    f.setup.credentials()->put(kPlexAccountTokenCredential, QStringLiteral("plex-token"));
}

// Builds the stored record for a film. Its id is the film's id, by which the tests look the
// download up again. The url ends in "/old", so a test can tell whether a later download reused it
// or built a new one. Only the path is filled in; no file is written here.
Download storedFilmDownload(const VodItem &film, DownloadStatus status, const QString &folder)
{
    Download download;
    download.id = film.id;
    download.title = film.title;
    download.url = QStringLiteral("http://127.0.0.1:9/old");
    download.filePath = folder + QStringLiteral("/p1_vod_f1.mp4");
    download.status = status;
    download.bytesDownloaded = 1024;
    download.bytesTotal = 1024;
    download.updatedAtMs = 1;
    return download;
}

}  // namespace

// Each test seeds a DetailFixture with preferences, credentials or fixed lists, calls start(),
// opens the film page through the router and then presses its real buttons. The results are read
// from what the fixture gathers: the channels played, the snack bar, the router's paths and the
// requests sent to the fake Discover server. Much of the page's state arrives after it opens, so
// the first check on it usually has to be a QTRY one.
class TestMovieDetail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resumeStartsWhereItSaysAndRestartClears()
    {
        DetailFixture f;
        const VodItem film = libraryFilm(QStringLiteral("f1"), QStringLiteral("Arrival at Dawn"));
        // The saved position is in seconds: 600 of 6000 gives a progress of 0.1, leaves 5400
        // seconds or 1h 30m, and starts playback at 600,000 ms. It must be stored before start().
        f.setup.prefs()->setJson(QStringLiteral("playback_positions.default"),
                                 QJsonObject{{film.id, QJsonObject{{"p", 600}, {"d", 6000}, {"t", 1}, {"n", film.title}}}});
        f.start();
        openFilmPage(f, librarySource(ProviderKind::emby), film);
        MovieDetailScreen *page = f.film();
        QTRY_COMPARE(page->playButton()->text(), QStringLiteral("RESUME"));
        QVERIFY(page->restartButton()->isVisible());
        QCOMPARE(page->poster()->progress(), 0.1);
        QCOMPARE(page->remainingLabel()->text(), QStringLiteral("1h 30m left"));
        QCOMPARE(page->factsLabel()->text(), QStringLiteral("2019  \u00b7  1h 40m"));

        page->playButton()->click();
        QCOMPARE(f.played.size(), 1);
        QCOMPARE(f.played[0].id, film.id);
        QCOMPARE(f.played[0].startMs, std::optional<qint64>(600'000));
        QCOMPARE(f.played[0].url, vodUrl(*librarySource(ProviderKind::emby), film));
        // Leaves what the play button opened, so that the film page is in front again for the
        // restart.
        f.router->pop();

        f.film()->restartButton()->click();
        // Unlike a plain play, a restart is waited for, since its playback need not have begun
        // when click() returns.
        QTRY_COMPARE(f.played.size(), 2);
        // A restart passes no start position at all, rather than a zero.
        QCOMPARE(f.played[1].startMs, std::optional<qint64>());
        // The pointer is checked first, because it is null while the positions are not loaded; a
        // missing film would prove nothing then.
        const auto positions = f.container->read(playbackProvider);
        QVERIFY(positions.valueOrNull() && !positions.valueOrNull()->contains(film.id));
    }

    // The server's view offset is what RESUME stands for, so playback starts there.
    void theServersOffsetStartsPlayback()
    {
        DetailFixture f;
        VodItem film = libraryFilm(QStringLiteral("f1"), QStringLiteral("Arrival at Dawn"));
        // No position is saved in this test, so the offset is the only source for RESUME.
        // 2,700,000 ms is 45 minutes; taken from the film's 100 minutes, that leaves the 55m
        // shown.
        film.viewOffsetMs = 2'700'000;
        f.start();
        openFilmPage(f, librarySource(ProviderKind::emby), film);
        QTRY_COMPARE(f.film()->playButton()->text(), QStringLiteral("RESUME"));
        QCOMPARE(f.film()->remainingLabel()->text(), QStringLiteral("55m left"));
        f.film()->playButton()->click();
        QCOMPARE(f.played.size(), 1);
        QCOMPARE(f.played[0].startMs, std::optional<qint64>(2'700'000));
    }

    void similarFilmTakesThePagesPlace()
    {
        DetailFixture f;
        const VodItem first = libraryFilm(QStringLiteral("f1"), QStringLiteral("Arrival at Dawn"));
        VodItem other = libraryFilm(QStringLiteral("f2"), QStringLiteral("Quiet Engines"));
        VodItem capped = libraryFilm(QStringLiteral("f3"), QStringLiteral("Iron Meadow"));
        capped.ageRating = QStringLiteral("R");
        f.similarFilms = {other, capped};
        // The cap is PG-13, so the film rated R has to drop out of the rail, which leaves one
        // tile.
        f.start({ratingCapProvider.overrideWithValue(RatingCap(QStringLiteral("PG-13")))});
        openFilmPage(f, librarySource(ProviderKind::emby), first);
        SimilarMoviesRail *rail = f.film()->similarRail();
        QTRY_VERIFY(rail->isVisible());
        QCOMPARE(rail->films(), QList<VodItem>{other});
        // The number is an index into the films the rail shows, after the cap has been applied, so
        // 0 is "Quiet Engines".
        Q_EMIT rail->tileChosen(0);
        // f.film() is asked again on each try, since the page for the first film is replaced by
        // another.
        QTRY_COMPARE(f.film()->key().item.title, QStringLiteral("Quiet Engines"));
        // Still two paths: the similar film took the page's place instead of stacking on it, so a
        // single pop leads back to the start and not to the first film.
        QCOMPARE(f.router->paths(), QStringList({"/", "/movie-detail"}));
        QVERIFY(f.router->pop());
        QCOMPARE(f.router->currentPath(), QStringLiteral("/"));
    }

    // The rows show that the two buttons follow different things: the heart depends on the kind of
    // source and is missing for Plex, while the watchlist button depends on a linked Plex account.
    void barActionsFollowTheSourceAndTheAccount_data()
    {
        QTest::addColumn<ProviderKind>("kind");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("heart");
        QTest::addRow("emby, no Plex account") << ProviderKind::emby << false << true;
        QTest::addRow("jellyfin, Plex linked") << ProviderKind::jellyfin << true << true;
        QTest::addRow("plex, Plex linked") << ProviderKind::plex << true << false;
    }
    void barActionsFollowTheSourceAndTheAccount()
    {
        QFETCH(ProviderKind, kind);
        QFETCH(bool, linked);
        QFETCH(bool, heart);
        DetailFixture f;
        if (linked)
            linkPlexAccount(f);
        f.start();
        openFilmPage(f, librarySource(kind), libraryFilm(QStringLiteral("f1"), QStringLiteral("Arrival at Dawn")));
        DetailBarActions *actions = f.film()->barActions();
        // For a Plex source there is no heart at all, so the pointer is compared and the tooltip
        // is read only when a heart is expected. The watchlist button is there in each row and is
        // merely hidden.
        QCOMPARE(actions->favoriteButton() != nullptr, heart);
        if (heart)
            QCOMPARE(actions->favoriteButton()->toolTip(), QStringLiteral("Add to favorites"));
        // The account is loaded in the background. Waiting for it makes the unlinked row
        // meaningful: the button is then hidden because there is no account, not because the
        // answer is still to come.
        QVERIFY(runTask(f.container->readAsync(plexAccountProvider)).ok());
        QTRY_COMPARE(actions->watchlistButton()->isVisible(), linked);
    }

    void shareCopiesTheLink()
    {
        DetailFixture f;
        f.start();
        openFilmPage(f, librarySource(ProviderKind::emby), libraryFilm(QStringLiteral("f1"), QStringLiteral("Arrival at Dawn")));
        f.film()->barActions()->shareButton()->click();
        // The link is made of the source's id followed by the film's id on that source, so both
        // are needed to find the film again.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("velmora://movie/p1/f1"));
        QCOMPARE(f.snacks->message(), QStringLiteral("Share link copied"));
        QCOMPARE(f.snacks->duration(), 4000ms);
    }

    void extraPlaysAsItsOwnChannel()
    {
        DetailFixture f;
        f.extras = {ExtraItem{QStringLiteral("t1"), QStringLiteral("Arrival at Dawn — Trailer"), QStringLiteral("trailer"),
                              QString(), QStringLiteral("http://127.0.0.1:9/trailer.mp4")}};
        f.start();
        openFilmPage(f, librarySource(ProviderKind::emby), libraryFilm(QStringLiteral("f1"), QStringLiteral("Arrival at Dawn")));
        ExtrasRail *rail = f.film()->extrasRail();
        // The extras are loaded after the page opens, so the tile has to be waited for before it
        // can be clicked.
        QTRY_COMPARE(rail->tiles().size(), 1);
        QVERIFY(rail->isVisible());
        QTest::mouseClick(rail->tiles().first(), Qt::LeftButton);
        QCOMPARE(f.played.size(), 1);
        // The id joins the source's id, "extra" and the extra's own id, so playing a trailer is
        // not taken for playing the film. The url is the extra's own, passed on unchanged.
        QCOMPARE(f.played[0].id, QStringLiteral("p1:extra:t1"));
        QCOMPARE(f.played[0].url, QStringLiteral("http://127.0.0.1:9/trailer.mp4"));
    }

    // One press on "Downloaded" asks first, naming the film; only "Delete" deletes the file and the record.
    void deletingADownloadAsksFirst()
    {
        DetailFixture f;
        // Made at run time, as a title read from a server is: a literal's text is never freed, so a copy
        // released once too often would go unseen.
        const QString title = QStringLiteral("Arrival at ") + QString::number(2019);
        const VodItem film = libraryFilm(QStringLiteral("f1"), title);
        Download done = storedFilmDownload(film, DownloadStatus::completed, f.files.path());
        // Stored before start(), so that the page finds the finished download when it opens.
        f.setup.prefs()->setJson(QStringLiteral("downloads.v1.default"), QJsonArray{done.toJson()});
        f.start();
        openFilmPage(f, librarySource(ProviderKind::emby), film);
        DownloadButton *button = f.film()->downloadButton();
        QTRY_COMPARE(button->text(), QStringLiteral("Downloaded"));
        // Cancel has to come first: confirming removes the record, and then there would be no
        // "Downloaded" button left to cancel on.
        for (const bool confirm : {false, true}) {
            button->click();
            ConfirmDialog *dialog = nullptr;
            // The lookup sits inside the condition so that it is repeated on each try, as the
            // dialog may open only after click() has returned.
            QTRY_VERIFY((dialog = f.window->findChild<ConfirmDialog *>()) && dialog->isVisible());
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text(), title);
            (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
            // A closed dialog may be gone or only hidden until it is deleted, so either will do.
            // Without this wait, the second round could find the first round's dialog.
            QTRY_VERIFY(!f.window->findChild<ConfirmDialog *>() || !f.window->findChild<ConfirmDialog *>()->isVisible());
            if (!confirm) {
                // Gives a deletion started by mistake time to change the button before its text is
                // checked.
                QTest::qWait(50);
                QCOMPARE(button->text(), QStringLiteral("Downloaded"));
            }
        }
        QTRY_COMPARE(button->text(), QStringLiteral("Download"));
        QVERIFY(!f.container->notifier(downloadsProvider)->get(film.id));
    }

    void retryEnqueuesAgain()
    {
        DetailFixture f;
        const VodItem film = libraryFilm(QStringLiteral("f1"), QStringLiteral("Arrival at Dawn"));
        // The source points at the fixture's own server, so the retried download is fetched from
        // there.
        const IptvProviderPtr source = librarySource(ProviderKind::emby, f.discover.url());
        // The reply is registered under the path alone; the query part of the film's url is left
        // out. It has to be in place before the retry asks for it.
        f.discover.on("GET", QUrl(vodUrl(*source, film)).path(), FakeReply::text(QByteArray(4096, 'v'), 200, "video/mp4"));
        f.setup.prefs()->setJson(QStringLiteral("downloads.v1.default"),
                                 QJsonArray{storedFilmDownload(film, DownloadStatus::failed, f.files.path()).toJson()});
        f.start();
        openFilmPage(f, source, film);
        DownloadButton *button = f.film()->downloadButton();
        QTRY_COMPARE(button->text(), QStringLiteral("Retry download"));
        button->click();
        // The 4096 bytes come from a local server, so the test waits straight for the end state
        // and does not look at the steps between.
        QTRY_COMPARE(button->text(), QStringLiteral("Downloaded"));
        const std::optional<Download> again = f.container->notifier(downloadsProvider)->get(film.id);
        // The stored url ended in "/old", so "/Videos/" shows that the retry built the url anew
        // from the source and the film.
        QVERIFY(again && again->url.contains(QLatin1String("/Videos/")));
        QVERIFY(f.snacks->message() != QStringLiteral("Download started"));
    }

    // What Plex Discover is asked and answers, and the snack bar each outcome leaves.
    void watchlist_data()
    {
        // The first three columns are what goes in: the year, what the search finds and the status
        // of the add. The last three are what must come out. An empty "added" means that no add
        // request may be sent.
        QTest::addColumn<std::optional<QString>>("year");
        QTest::addColumn<QJsonArray>("found");
        QTest::addColumn<int>("addStatus");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("message");
        const QJsonObject show{{"type", "show"}, {"ratingKey", "s1"}};
        const QJsonObject movie{{"type", "movie"}, {"ratingKey", "m1"}};
        // The show stands first in the reply and is skipped for its type, so the movie's key m1 is
        // the one added.
        QTest::addRow("no year: the title alone, the show passed over")
            << std::optional<QString>() << QJsonArray{show, movie} << 200 << "Arrival at Dawn" << "m1"
            << "Added \"Arrival at Dawn\" to your Plex Watchlist.";
        // A known year is appended to the title in the query, but the message still names the
        // title alone.
        QTest::addRow("with the year") << std::optional<QString>("2019") << QJsonArray{movie} << 200 << "Arrival at Dawn 2019"
                                       << "m1" << "Added \"Arrival at Dawn\" to your Plex Watchlist.";
        QTest::addRow("nothing found") << std::optional<QString>() << QJsonArray{show} << 200 << "Arrival at Dawn" << ""
                                       << "Not found on Plex Discover.";
        // The first movie decides. It has no key, so the result is "not found", although the movie
        // after it has one.
        QTest::addRow("a movie without a rating key")
            << std::optional<QString>() << QJsonArray{QJsonObject{{"type", "movie"}}, movie} << 200 << "Arrival at Dawn" << ""
            << "Not found on Plex Discover.";
        // The add request is sent and then refused, so m1 is still expected among the keys while
        // the message tells of the failure.
        QTest::addRow("refused") << std::optional<QString>() << QJsonArray{movie} << 403 << "Arrival at Dawn" << "m1"
                                 << "Failed to add to watchlist.";
    }
    void watchlist()
    {
        QFETCH(std::optional<QString>, year);
        QFETCH(QJsonArray, found);
        QFETCH(int, addStatus);
        QFETCH(QString, query);
        QFETCH(QString, added);
        QFETCH(QString, message);
        DetailFixture f;
        f.discover.on("GET", QStringLiteral("/library/search"), FakeReply::json(discoverReply(found)));
        f.discover.on("PUT", QStringLiteral("/actions/addToWatchlist"), FakeReply::withStatus(addStatus));
        linkPlexAccount(f);
        f.start();
        // Called directly, without a page. The task must end well in every row, even when the
        // server answers 403: failures are told through the snack bar, not thrown to the caller.
        QVERIFY(runTask(addToPlexWatchlist(*f.container, f.snacks,
                                           WatchlistTitle{WatchlistTitleKind::movie, QStringLiteral("Arrival at Dawn"), year}),
                        5s)
                    .ok());
        QCOMPARE(f.snacks->message(), message);
        // Only the "Not found" message has its own duration of 4 seconds; success and refusal both
        // use the plain one.
        QCOMPARE(f.snacks->duration(), message.startsWith(QLatin1String("Not found")) ? 4000ms : SnackBarHost::kPlainDuration);
        QStringList asked;
        QStringList keys;
        // Other requests are passed over. Since lists are gathered, the checks below also prove
        // the counts: one search, and one add or none.
        for (const CapturedRequest &request : f.discover.requests()) {
            if (request.path == QLatin1String("/library/search"))
                asked << request.queryValue(QStringLiteral("query"));
            if (request.path == QLatin1String("/actions/addToWatchlist"))
                keys << request.queryValue(QStringLiteral("ratingKey"));
        }
        QCOMPARE(asked, QStringList{query});
        QCOMPARE(keys, added.isEmpty() ? QStringList() : QStringList{added});
    }

    // Started from the page, the outcome still shows after the page has gone; without an account nothing
    // is asked.
    void watchlistOutcomeOutlivesThePage()
    {
        DetailFixture f;
        // The reply is held back for 200 ms, which leaves time to see the searching message and to
        // leave the page before the result comes in.
        f.discover.on("GET", QStringLiteral("/library/search"),
                      FakeReply::json(discoverReply({QJsonObject{{"type", "movie"}, {"ratingKey", "m1"}}})).after(200ms));
        f.discover.on("PUT", QStringLiteral("/actions/addToWatchlist"), FakeReply::withStatus(200));
        linkPlexAccount(f);
        f.start();
        openFilmPage(f, librarySource(ProviderKind::plex), libraryFilm(QStringLiteral("f1"), QStringLiteral("Arrival at Dawn")));
        // The button shows only once the linked account has been loaded, so it cannot be pressed
        // straight away.
        QTRY_VERIFY(f.film()->barActions()->watchlistButton()->isVisible());
        f.film()->barActions()->watchlistButton()->click();
        QTRY_COMPARE(f.snacks->message(), QStringLiteral("Searching Plex Discover\u2026"));
        QCOMPARE(f.snacks->duration(), 2000ms);
        // The page goes while the search is still running. The outcome must therefore not depend
        // on the page or its widgets, only on the container and the snack bar.
        f.router->pop();
        QTRY_COMPARE(f.snacks->message(), QStringLiteral("Added \"Arrival at Dawn\" to your Plex Watchlist."));

        // A second fixture that was never linked. The task still ends well, but it stops before
        // the search: no message is shown and no request is sent.
        DetailFixture unlinked;
        unlinked.start();
        QVERIFY(runTask(addToPlexWatchlist(*unlinked.container, unlinked.snacks,
                                           WatchlistTitle{WatchlistTitleKind::movie, QStringLiteral("Arrival at Dawn"), {}}))
                    .ok());
        QVERIFY(!unlinked.snacks->isShowing());
        QVERIFY(unlinked.discover.requests().isEmpty());
    }
};

VELMORA_TEST_MAIN(TestMovieDetail)
#include "tst_movie_detail.moc"
