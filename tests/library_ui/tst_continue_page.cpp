// The continue-watching page: which entries it lists and in what order, where a tile leads, and what a
// remove clears, on a container whose list is fixed or follows the hidden keys.

#include "test_main.h"
#include "confirm_answer.h"
#include "container_builder.h"
#include "task_wait.h"
#include "data/library/continue_watching.h"
#include "data/library/hidden_continue_notifier.h"
#include "data/library/rating_cap.h"
#include "data/library/continue_rows.h"
#include "data/playback/playback_notifier.h"
#include "platform/errors.h"
#include "ui/models/image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "data/library/continue_entries.h"
#include "ui/screens/library/continue_screen.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/widgets/state_view.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

// Lets a QVariant hold the list, which addColumn and QFETCH rely on. The macro specializes a Qt
// template, so it stands outside the namespace.
Q_DECLARE_METATYPE(QList<velmora::ContinueItem>)

namespace continue_page {

// Answers every request with no image and never calls the callback, so tiles keep to their text
// and nothing is loaded.
class NoImages : public ImageSource
{
public:
    std::optional<QImage> image(const QUrl &, QSize, std::function<void()>) override { return std::nullopt; }
};

// One provider object shared by every entry. Its id, "emby-1", opens all the keys the tests
// compare.
IptvProviderPtr source()
{
    static const IptvProviderPtr emby = [] {
        auto p = std::make_shared<IptvProvider>();
        p->id = QStringLiteral("emby-1");
        p->name = QStringLiteral("Living room");
        p->kind = ProviderKind::emby;
        return p;
    }();
    return emby;
}

// The id serves as the title too, so a list of titles tells which entries came through. film("F",
// 300) gets the catalogue id "emby-1:vod:F".
ContinueItem film(const QString &id, qint64 lastPlayed, std::optional<QString> ageRating = std::nullopt)
{
    ContinueItem item;
    item.provider = source();
    item.kind = ContinueKind::movie;
    item.title = id;
    VodItem vod;
    vod.providerId = source()->id;
    vod.nativeId = id;
    vod.id = catalogue_ids::film(source()->id, id);
    vod.title = id;
    vod.ageRating = std::move(ageRating);
    item.movie = vod;
    item.lastPlayedMs = lastPlayed;
    return item;
}

// The entry is titled with the episode's id, not the series' name, so a test can see which episode
// stands for its series. The rating is set on the series, as the episode carries none of its own
// here.
ContinueItem episode(const QString &series, const QString &id, qint64 lastPlayed,
                     std::optional<QString> seriesRating = std::nullopt)
{
    ContinueItem item;
    item.provider = source();
    item.kind = ContinueKind::episode;
    item.title = id;
    SeriesItem show;
    show.providerId = source()->id;
    show.nativeId = series;
    show.id = catalogue_ids::series(source()->id, series);
    show.title = series;
    show.ageRating = std::move(seriesRating);
    item.series = show;
    Episode ep;
    ep.nativeId = id;
    item.episode = ep;
    item.lastPlayedMs = lastPlayed;
    return item;
}

QStringList titlesOf(const QList<ContinueItem> &items)
{
    QStringList titles;
    for (const ContinueItem &item : items)
        titles << item.title;
    return titles;
}

// A window with the real continue page at "/continue" and labels for the two detail pages. The
// container and `images` are declared before the window, so both outlive the screen that refers to
// them.
struct Page
{
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;
    NoImages images;
    std::unique_ptr<QStackedWidget> window;
    std::unique_ptr<Router> router;
    // The path and argument of the detail page built last. They keep their values after a pop, so
    // a test that expects no navigation clears the path first.
    QString pushedPath;
    std::any pushed;

    // `list` decides what the page is given, and a cap left out means no limit. The router goes to
    // the page before the window is shown.
    explicit Page(ProviderOverride list, std::optional<QString> cap = std::nullopt)
    {
        container = setup.build({std::move(list), ratingCapProvider.overrideWithValue(RatingCap(std::move(cap)))});
        window = std::make_unique<QStackedWidget>();
        // Each builder records its call and then returns a label. It keeps the pointer to `path`,
        // so only string literals will do.
        const auto page = [this](const char *path) {
            return [this, path](const std::any &argument) {
                pushedPath = QString::fromLatin1(path);
                pushed = argument;
                return new QLabel(pushedPath);
            };
        };
        router = std::make_unique<Router>(
            std::vector<Route>{{"/continue", [this](const std::any &) { return new ContinueWatchingScreen(*container, nullptr, &images); }, {}},
                               {"/movie-detail", page("/movie-detail"), {}},
                               {"/series-detail", page("/series-detail"), {}}},
            window.get());
        Router::attach(window.get(), router.get());
        router->go(routes::continueWatching);
        window->resize(1280, 800);
        window->show();
    }
    // The router goes before the window it works on, and the screen goes with the window. The
    // container follows when the members are destroyed.
    ~Page()
    {
        router.reset();
        window.reset();
    }
    // Looked up on each call, so no pointer is kept across navigation. It is null when the window
    // holds no such screen.
    [[nodiscard]] ContinueWatchingScreen *screen() const { return window->findChild<ContinueWatchingScreen *>(); }
    [[nodiscard]] QStringList shown() const { return titlesOf(screen()->rail()->entries()); }
};

class TestContinuePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data()
    {
        QTest::addColumn<QList<ContinueItem>>("items");
        QTest::addColumn<QString>("cap");
        QTest::addColumn<QStringList>("shown");
        // "S" has episodes at 100, 300 and 200, and only e3, the latest, stands for it. Its 300
        // then puts it ahead of the film at 250.
        QTest::addRow("a series' latest episode, then the film")
            << QList<ContinueItem>{episode("S", "e1", 100), episode("S", "e3", 300), episode("S", "e2", 200), film("F", 250)}
            << QString() << QStringList{"e3", "F"};
        // Only a strictly later time replaces an episode already met, so at 100 against 100 the
        // first one stays.
        QTest::addRow("equal times keep the first met")
            << QList<ContinueItem>{episode("S", "first", 100), episode("S", "second", 100)} << QString()
            << QStringList{"first"};
        QTest::addRow("series apart, newest first")
            << QList<ContinueItem>{episode("A", "a1", 100), episode("B", "b1", 400), film("F", 200)} << QString()
            << QStringList{"b1", "F", "a1"};
        // "Grim" goes by its own rating and "Late show" by its series' rating, though they are the
        // two newest. An unrated film passes any cap, so the list is 200, then 100.
        QTest::addRow("PG hides R, unrated stays")
            << QList<ContinueItem>{film("Grim", 300, "R"), film("Gentle", 200, "PG"), film("Unrated", 100),
                                   episode("Late show", "e1", 400, "R")}
            << QStringLiteral("PG") << QStringList{"Gentle", "Unrated"};
        // Without a series there is nothing to group by, so the orphan is not folded into "S" and
        // both entries list, at 600 and then 500.
        ContinueItem orphan = episode("S", "orphan", 500);
        orphan.series.reset();
        QTest::addRow("an episode without its series stays in place")
            << QList<ContinueItem>{orphan, episode("S", "e1", 600)} << QString() << QStringList{"e1", "orphan"};
    }
    void entries()
    {
        QFETCH(QList<ContinueItem>, items);
        QFETCH(QString, cap);
        QFETCH(QStringList, shown);
        // The table writes "no cap" as an empty string, which has to become nullopt here rather
        // than a rating with no text.
        const RatingCap limit(cap.isEmpty() ? std::nullopt : std::optional<QString>(cap));
        QCOMPARE(titlesOf(continuePageEntries(items, limit)), shown);
    }

    void resumeKeys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        // The episode key names the provider and the episode but not the series, so "S" does not
        // appear in it.
        QTest::addRow("an episode") << "episode" << "emby-1:episode:e7";
        QTest::addRow("a film") << "film" << "emby-1:vod:F";
        QTest::addRow("neither") << "bare" << "Something";
    }
    void resumeKeys()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        ContinueItem item = kind == "episode" ? episode("S", "e7", 1) : film("F", 1);
        // An entry with neither film nor episode falls back to its title, with no provider id
        // before it.
        if (kind == "bare") {
            item.movie.reset();
            item.title = QStringLiteral("Something");
        }
        QCOMPARE(continueResumeKey(item), key);
    }

    void tilesOpenTheirPages()
    {
        // The newest entry, "Grim" at 400, is dropped by the PG cap, which leaves F, e1 and Bare
        // at indexes 0, 1 and 2.
        ContinueItem bare = film("Bare", 100);
        bare.movie.reset();
        Page page(continueWatchingProvider.overrideWithValue(
                      ContinueItems{film("F", 300), episode("S", "e1", 200), bare, film("Grim", 400, "R")}),
                  QStringLiteral("PG"));
        QTRY_COMPARE(page.shown(), (QStringList{"F", "e1", "Bare"}));
        QVERIFY(page.screen()->rail()->takesFocusFirst());
        // The signal stands in for a click, and its index counts the tiles shown. Taken from the
        // unfiltered list, 0 would open "Grim" instead of "F".
        Q_EMIT page.screen()->rail()->tileChosen(0);
        QCOMPARE(page.pushedPath, QStringLiteral("/movie-detail"));
        QCOMPARE(std::any_cast<MovieDetailKey>(page.pushed).item.id, QStringLiteral("emby-1:vod:F"));
        page.router->pop();
        Q_EMIT page.screen()->rail()->tileChosen(1);
        QCOMPARE(page.pushedPath, QStringLiteral("/series-detail"));
        // An episode's tile leads to its series, so the argument holds the series' id and not the
        // episode's.
        QCOMPARE(std::any_cast<SeriesDetailKey>(page.pushed).series.id, QStringLiteral("emby-1:series:S"));
        page.router->pop();
        // Still "/series-detail" from the tile before, which would hide whether the bare entry
        // opens anything.
        page.pushedPath.clear();
        Q_EMIT page.screen()->rail()->tileChosen(2);
        QVERIFY(page.pushedPath.isEmpty());
    }

    // The server keeps reporting the film; only its hidden key keeps it off the page.
    void removingClearsThePositionAndHidesTheEntry()
    {
        const ContinueItems reported{film("F", 300), episode("S", "e1", 200)};
        Page page(continueWatchingProvider.overrideWith([reported](Ref ref) -> QCoro::Task<ContinueItems> {
            // Watching the hidden keys makes the list run again when one is added. A plain read
            // would leave the removed tile on the page.
            const QStringList hidden = co_await ref.watchAsync(hiddenContinueProvider);
            co_return withoutHidden(reported, hidden);
        }));
        auto playback = page.container->notifier(playbackProvider);
        // Both positions have to be stored before the removal, so that losing one and keeping the
        // other can be told apart. runTask waits for each save.
        QVERIFY(runTask(playback->save(QStringLiteral("emby-1:vod:F"), PlaybackPosition{60, 600, 1, "F", {}})).ok());
        QVERIFY(runTask(playback->save(QStringLiteral("emby-1:episode:e1"), PlaybackPosition{60, 600, 1, "e1", {}})).ok());
        QTRY_COMPARE(page.shown(), (QStringList{"F", "e1"}));

        Q_EMIT page.screen()->rail()->tileHeld(0);
        QVERIFY(answerConfirm(false));  // "Cancel" keeps it
        // A list that should stay as it is gives nothing to poll for: QTRY_COMPARE would pass at
        // once, before a wrong removal could show. The fixed wait gives one time to appear.
        QTest::qWait(50);
        QCOMPARE(page.shown(), (QStringList{"F", "e1"}));
        Q_EMIT page.screen()->rail()->tileHeld(0);
        QVERIFY(answerConfirm(true));
        QTRY_COMPARE(page.shown(), QStringList{"e1"});
        const auto positions = page.container->read(playbackProvider).valueOr({});
        QVERIFY(!positions.contains(QStringLiteral("emby-1:vod:F")));
        QVERIFY(positions.contains(QStringLiteral("emby-1:episode:e1")));
        // The hidden key says "movie" where the saved position's key says "vod", so the two are
        // not interchangeable.
        QCOMPARE(page.container->read(hiddenContinueProvider).valueOr({}), QStringList{"emby-1:movie:F"});

        // With the film gone, the episode has moved up to index 0.
        Q_EMIT page.screen()->rail()->tileHeld(0);
        QVERIFY(answerConfirm(true));
        QTRY_VERIFY(page.screen()->emptyText()->isVisible());
        QVERIFY(!page.container->read(playbackProvider).valueOr({}).contains(QStringLiteral("emby-1:episode:e1")));
        QCOMPARE(page.screen()->emptyText()->message(), QStringLiteral("Nothing in progress."));
    }

    void aFailedListSaysSo()
    {
        Page page(continueWatchingProvider.overrideWith([](Ref) -> QCoro::Task<ContinueItems> {
            throw ProgrammingError(QStringLiteral("server gone"));
            // Not reached, but the co_return makes the lambda a coroutine. Without it the
            // exception would leave the call itself instead of arriving through the task.
            co_return ContinueItems();
        }));
        QTRY_COMPARE(page.screen()->state()->errorText(), QStringLiteral("Error: server gone"));
    }
};

}  // namespace continue_page

VELMORA_TEST_MAIN(continue_page::TestContinuePage)
#include "tst_continue_page.moc"
