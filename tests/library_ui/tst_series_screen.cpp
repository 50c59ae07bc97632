// The series library page on a container of fixed lists: the unwatched chip, the rails it has, the
// episode entries and their removal, where its tiles lead, the cap.

#include "test_main.h"
#include "confirm_answer.h"
#include "container_builder.h"
#include "task_wait.h"
#include "data/library/continue_watching.h"
#include "data/library/hidden_continue_notifier.h"
#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"
#include "data/playback/playback_notifier.h"
#include "ui/models/image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/library_frame.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/screens/library/series_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Has no picture for any address and ignores the callback, so tiles are built without network or
// disk access.
class SeriesPageImages : public ImageSource
{
public:
    std::optional<QImage> image(const QUrl &, QSize, std::function<void()>) override { return std::nullopt; }
};

// Made once and shared, so every entry and continue item points to the same provider object. Its
// id "jf" is the prefix of the series and episode keys below.
IptvProviderPtr seriesSource()
{
    static const IptvProviderPtr source = [] {
        auto made = std::make_shared<IptvProvider>();
        made->id = QStringLiteral("jf");
        made->name = QStringLiteral("Den");
        made->kind = ProviderKind::jellyfin;
        return made;
    }();
    return source;
}

// The title doubles as the native id, so titles have to differ within a test. By default one
// episode is unplayed, which lets the entry through the unwatched chip; nullopt means the count is
// unknown.
SeriesEntry seriesEntry(const QString &title, std::optional<qint64> unplayed = 1, std::optional<QString> ageRating = {})
{
    SeriesItem item;
    item.providerId = QStringLiteral("jf");
    item.nativeId = title;
    item.id = QStringLiteral("jf:series:") + title;
    item.title = title;
    item.year = QStringLiteral("2010-2015");
    item.unplayedCount = unplayed;
    item.ageRating = std::move(ageRating);
    item.genres = {QStringLiteral("Drama")};
    return SeriesEntry{item, seriesSource()};
}

// Ties an episode to its series. The episode has just a native id, which is enough to form its
// resume key, such as "jf:episode:E7".
ContinueItem continueEpisode(const SeriesEntry &entry, const QString &episodeId)
{
    ContinueItem item;
    item.provider = entry.provider;
    item.kind = ContinueKind::episode;
    item.title = entry.item.title;
    item.series = entry.item;
    Episode episode;
    episode.nativeId = episodeId;
    item.episode = episode;
    return item;
}

struct SeriesFixture
{
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;
    SeriesPageImages images;
    std::unique_ptr<QStackedWidget> window;
    std::unique_ptr<Router> router;
    std::any pushed;

    explicit SeriesFixture(const SeriesEntries &catalogue, std::optional<QString> cap = std::nullopt,
                           ContinueItems continueItems = {})
    {
        // The lists are fixed values, with the catalogue also serving as the recently added
        // series. Playback positions and hidden entries are not overridden, so tests can change
        // those through their notifiers.
        container = setup.build({allSeriesProvider.overrideWithValue(catalogue),
                                 ratingCapProvider.overrideWithValue(RatingCap(cap)),
                                 recentlyAddedSeriesProvider.overrideWithValue(catalogue),
                                 continueWatchingProvider.overrideWithValue(continueItems)});
        window = std::make_unique<QStackedWidget>();
        // Makes a builder for a destination page that shows a plain label and stores the route's
        // argument in pushed, so a test can check what it was sent. A later push overwrites the
        // earlier one.
        const auto page = [this](const char *name) {
            return [this, name](const std::any &argument) {
                pushed = argument;
                return new QLabel(QString::fromLatin1(name));
            };
        };
        router = std::make_unique<Router>(
            std::vector<Route>{{"/series", [this](const std::any &) { return new SeriesScreen(*container, nullptr, &images); }, {}},
                               {"/series-detail", page("detail"), {}},
                               {"/bucket", page("bucket"), {}}},
            window.get());
        Router::attach(window.get(), router.get());
        router->go(routes::series);
        // The tests ask isVisible(), which is false inside a window that is not shown, so the
        // window gets a real size and is shown.
        window->resize(1280, 800);
        window->show();
    }
    // The router goes before the window it works on, and both go while the container and images
    // the page refers to still exist.
    ~SeriesFixture()
    {
        router.reset();
        window.reset();
    }
    [[nodiscard]] SeriesScreen *page() const { return window->findChild<SeriesScreen *>(); }
    [[nodiscard]] QStringList gridTitles() const
    {
        QStringList titles;
        for (const SeriesEntry &entry : page()->gridEntries())
            titles << entry.item.title;
        return titles;
    }
    // Names just the rails on show, in page order, so a missing, additional or misplaced rail
    // fails the comparison.
    [[nodiscard]] QStringList railNames() const
    {
        QStringList names;
        for (PosterRail *rail : page()->frame()->shownRails())
            names << rail->header()->title();
        return names;
    }
};

}  // namespace

class TestSeriesScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noSeriesShowOnlyTheMessage()
    {
        SeriesFixture f({});
        // The empty state is a view of its own that takes the place of the rails and grid
        // together.
        QTRY_COMPARE(f.page()->frame()->currentView(), static_cast<QWidget *>(f.page()->frame()->emptyState()));
        QCOMPARE(f.page()->frame()->emptyState()->message(),
                 QStringLiteral("Add an Emby, Jellyfin or Plex provider to see series here."));
    }

    void theUnwatchedChipKeepsSeriesWithSomethingLeft()
    {
        // Covers the three kinds of count: 0 is finished, 1 has something left, and nullopt is
        // unknown.
        SeriesFixture f({seriesEntry("Done", 0), seriesEntry("Fresh", 1), seriesEntry("Unknown", std::nullopt)});
        QTRY_COMPARE(f.gridTitles().size(), 3);
        QPushButton *chip = f.page()->filterBar()->unwatchedChip();
        QVERIFY(chip->isVisible());
        chip->click();
        // Unknown is left out along with Done: the chip asks for a known count above zero and does
        // not give a missing one the benefit of the doubt.
        QCOMPARE(f.gridTitles(), QStringList{"Fresh"});
        QCOMPARE(f.page()->body()->countLabel()->text(), QStringLiteral("1"));
        QVERIFY(chip->isChecked());
    }

    void theRailsAreTheSeriesPagesOwn()
    {
        SeriesFixture f({seriesEntry("Alpha"), seriesEntry("Beta")});
        QTRY_COMPARE(f.gridTitles().size(), 2);
        // No watchlist, recommendations or collections; the range's first year gives the decade.
        QCOMPARE(f.railNames(), (QStringList{"Recently added", "Drama", "2010s"}));
        f.page()->body()->searchField()->setText(QStringLiteral("zzz"));
        QCOMPARE(f.page()->gridEmptyLabel()->text(), QStringLiteral("No series match."));
        // isHidden() asks about the label's own state, whereas isVisible() would also depend on
        // its parents.
        QVERIFY(!f.page()->gridEmptyLabel()->isHidden());
    }

    void theCapHoldsOnRailsAndGrid()
    {
        // TV-MA lies above the TV-PG cap. The series is in the catalogue, the recently added list
        // and the continue list, and the overrides pass it on unfiltered, so the page has to hold
        // it back itself.
        const SeriesEntry grim = seriesEntry("Grim", 1, QStringLiteral("TV-MA"));
        SeriesFixture f({seriesEntry("Gentle", 1, QStringLiteral("TV-G")), grim}, QStringLiteral("TV-PG"),
                        {continueEpisode(grim, QStringLiteral("E1"))});
        QTRY_COMPARE(f.gridTitles(), QStringList{"Gentle"});
        // Walks every tile of each poster rail on show and gives the rail's title on failure,
        // which tells which list let the series through.
        for (PosterRail *rail : f.page()->frame()->shownRails())
            for (const Tile &tile : rail->model()->items())
                QVERIFY2(tile.title != QLatin1String("Grim"), qPrintable(rail->header()->title()));
    }

    void aSeriesTileAndAGenreHeaderLeadOn()
    {
        SeriesFixture f({seriesEntry("Alpha"), seriesEntry("Beta")});
        QTRY_COMPARE(f.gridTitles().size(), 2);
        PosterGrid *grid = f.page()->grid();
        // Emits the grid's signal directly, so no tile has to be scrolled to or hit with the
        // mouse. Row 1 is the second entry, "Beta".
        Q_EMIT grid->tileActivated(grid->model()->index(1, 0));
        QCOMPARE(f.router->currentPath(), QStringLiteral("/series-detail"));
        // any_cast throws if the argument has another type, so this checks the kind of key as well
        // as the series in it.
        QCOMPARE(std::any_cast<SeriesDetailKey>(f.pushed).series.title, QStringLiteral("Beta"));
        f.router->pop();
        // The pop has to bring the library page back before its rails are read, hence the wait and
        // the null check.
        QTRY_VERIFY(f.page() && f.page()->isVisible());
        // Will point to the header of the "2010s" rail, which exists because both series have the
        // years "2010-2015".
        RailHeader *drama = nullptr;
        for (PosterRail *rail : f.page()->frame()->shownRails())
            if (rail->header()->title() == QLatin1String("2010s"))
                drama = rail->header();
        QVERIFY(drama);
        // mouseClick() aims at the widget's centre by default, so the header gets a definite size
        // to be clicked on.
        drama->resize(200, 30);
        QTest::mouseClick(drama, Qt::LeftButton);
        const auto key = std::any_cast<BucketKey>(f.pushed);
        QCOMPARE(key.kind, BucketKind::decade);
        QCOMPARE(key.value, QStringLiteral("2010s"));
    }

    void removingAnEpisodeClearsItsOwnResumeKey()
    {
        const SeriesEntry alpha = seriesEntry("Alpha");
        const ContinueItem resume = continueEpisode(alpha, QStringLiteral("E7"));
        SeriesFixture f({alpha}, std::nullopt, {resume});
        // Made of the provider's id, the word episode and the episode's native id. It has to match
        // the key the removal works out for itself.
        const QString key = QStringLiteral("jf:episode:E7");
        auto playback = f.container->notifier(playbackProvider);
        PlaybackPosition position;
        position.positionSeconds = 60;
        position.durationSeconds = 1200;
        // A position is saved first, 60 of 1200 s, so that its absence later is due to the
        // removal.
        QVERIFY(runTask(playback->save(key, position)).ok());
        ContinueRail *rail = f.page()->findChild<ContinueRail *>();
        QTRY_VERIFY(rail && rail->isVisible());
        Q_EMIT rail->view()->tileLongPressed(rail->model()->index(0, 0));
        QVERIFY(answerConfirm(true));  // asked first, as the hub asks
        // valueOrNull() has no value while the provider is loading, so each poll checks for that
        // before looking for the key.
        QTRY_VERIFY(f.container->read(playbackProvider).valueOrNull()
                    && !f.container->read(playbackProvider).valueOrNull()->contains(key));
        // Removal does two things: it drops the saved position, and it hides the entry under the
        // item's own key, so it has to be checked in both places.
        QTRY_VERIFY(f.container->read(hiddenContinueProvider).valueOrNull()
                    && f.container->read(hiddenContinueProvider).valueOrNull()->contains(resume.key()));
        // Choosing an entry opens its series.
        Q_EMIT rail->view()->tileActivated(rail->model()->index(0, 0));
        // The continue list is a fixed override that the removal does not alter, so row 0 can
        // still be activated here. It opens the series page, not the episode.
        QCOMPARE(std::any_cast<SeriesDetailKey>(f.pushed).series.title, QStringLiteral("Alpha"));
    }
};

VELMORA_TEST_MAIN(TestSeriesScreen)
#include "tst_series_screen.moc"
