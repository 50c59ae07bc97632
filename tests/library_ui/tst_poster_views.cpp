// The poster card, its picture's fallbacks (TMDB, then a generated poster), the cast strip, the genre chips
// and the duration texts.

#include "test_main.h"
#include "container_builder.h"
#include "fake_ai_server.h"
#include "fake_tmdb_server.h"
#include "task_wait.h"
#include "data/ai/ai_poster_queue.h"
#include "data/ai/ai_repo.h"
#include "data/ai/ai_settings_notifier.h"
#include "data/library/library_engine.h"
#include "data/store/pref_keys.h"
#include "data/tmdb/tmdb_repo.h"
#include "ui/models/poster_badges.h"
#include "ui/screens/library/cast_row.h"
#include "ui/screens/library/duration_text.h"
#include "ui/screens/library/poster_tile.h"
#include "ui/screens/library/tmdb_poster.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Pictures from nowhere: the tests here are about what is asked, not about pixels of images.
class NoImages : public ImageSource
{
public:
    // Notes the request before turning it down. The size and the callback go unused, so a caller
    // is never told that a picture has come.
    std::optional<QImage> image(const QUrl &url, QSize, std::function<void()>) override
    {
        asked.append(url);
        return std::nullopt;
    }
    // In order of asking, repeats included, so its size counts requests and not different
    // pictures.
    QList<QUrl> asked;
};

// A container whose TMDB and AI services are local fakes. The order of members matters: tmdb is
// built on http, and as members are destroyed in reverse, the container goes before setup and
// before the servers it talks to.
struct PosterFixture
{
    FakeServer http;
    FakeTmdbService tmdb{http, QStringLiteral("/tmdb")};
    FakeAiServer ai;
    QTemporaryDir folders;
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;
    NoImages images;

    // A null key stores nothing, while a key of blanks is stored as it is; the tests rely on that
    // difference. Key, switch and hanging reply are all in place before the container is built.
    PosterFixture(const QString &aiKey, bool imagesOn = true, bool tmdbHangs = false)
    {
        if (tmdbHangs)
            http.on("GET", QStringLiteral("/tmdb/3/search/movie"), FakeReply::hang());
        if (!aiKey.isNull())
            (void)runTask(setup.credentials()->write(kAiKeyName, aiKey));
        setup.prefs()->setBool(prefkeys::aiEnableImages.text(), imagesOn);
        setup.withFoldersUnder(folders.path());
        // Both addresses lead to the fakes. The "/3" added here must agree with the path of the
        // hanging search above, or that reply is never reached. The AI repo is then awaited, so
        // the tests start with it loaded.
        container = setup.build({tmdbServiceConfigProvider.overrideWithValue(
                                     TmdbServiceConfig{tmdb.url() + QStringLiteral("/3"), tmdb.url(), tmdb.key()}),
                                 aiServiceConfigProvider.overrideWithValue(AiServiceConfig{ai.url(), {}})});
        (void)runTask(container->readAsync(aiRepoProvider));
    }
    [[nodiscard]] std::shared_ptr<AiPosterQueue> queue() const { return container->read(aiPosterQueueProvider); }
};

// An empty poster address is what sends a tile to the look-up. The title doubles as the id, so
// calls with the same title give the same tile.
Tile lookedUp(const QString &title)
{
    return posterTile({.id = title, .title = title, .posterUrl = QString(), .lookupYear = QStringLiteral("2001")});
}

// Draws one tile off screen with the real delegate. The cell is 130 x 240: the picture takes the
// upper 195 rows and leaves 45 below it.
QImage painted(const Tile &tile)
{
    TileListModel model;
    model.setItems({tile});
    PosterTile delegate(130, nullptr);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 130, 240);
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    // A new QImage holds arbitrary memory; without the fill, a pixel the delegate leaves alone
    // could have any colour.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

}  // namespace

class TestPosterViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty badge text stands for "no badge". An absent count and 0 both give none; 999 is the
    // last number shown in full, 1000 the first to become "999+".
    void countBadge_data()
    {
        QTest::addColumn<std::optional<qint64>>("count");
        QTest::addColumn<QString>("badge");
        QTest::addRow("absent") << std::optional<qint64>() << QString();
        QTest::addRow("0") << std::optional<qint64>(0) << QString();
        QTest::addRow("999") << std::optional<qint64>(999) << QStringLiteral("999");
        QTest::addRow("1000") << std::optional<qint64>(1000) << QStringLiteral("999+");
        QTest::addRow("12345") << std::optional<qint64>(12345) << QStringLiteral("999+");
    }
    void countBadge()
    {
        QFETCH(std::optional<qint64>, count);
        QFETCH(QString, badge);
        QCOMPARE(showsCount(count), !badge.isEmpty());
        if (count && showsCount(count))
            QCOMPARE(countBadgeText(*count), badge);
    }

    // Zero and text that is no number both hide the pill. Otherwise one decimal is shown, rounded:
    // 7.84 gives 7.8, 7.96 goes up to 8.0.
    void ratingPill_data()
    {
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("pill");
        QTest::addRow("0") << "0" << QString();
        QTest::addRow("n/a") << "n/a" << QString();
        QTest::addRow("7.84") << "7.84" << "7.8";
        QTest::addRow("7.96") << "7.96" << "8.0";
        QTest::addRow("8") << "8" << "8.0";
    }
    void ratingPill()
    {
        QFETCH(QString, rating);
        QFETCH(QString, pill);
        const std::optional<double> value = decimalNumber(rating);
        QCOMPARE(showsRating(value), !pill.isEmpty());
        if (showsRating(value))
            QCOMPARE(ratingPillText(*value), pill);
    }

    void watchedBar()
    {
        const QColor accent = QColor::fromRgba(kAccentColor);
        Tile tile = lookedUp(QStringLiteral("Bar"));
        tile.progress = 1.0;
        const QImage full = painted(tile);
        // On the picture's bottom line (130 x 195), left of the rounded corner.
        QCOMPARE(full.pixelColor(118, 193).rgb(), accent.rgb());
        // Half of 130 is 65, so the bar covers x = 30 and ends before x = 100.
        tile.progress = 0.5;
        QCOMPARE(painted(tile).pixelColor(30, 193).rgb(), accent.rgb());
        QVERIFY(painted(tile).pixelColor(100, 193).rgb() != accent.rgb());
        tile.progress = 0.0;
        QVERIFY(painted(tile).pixelColor(30, 193).rgb() != accent.rgb());
    }

    void durations_data()
    {
        QTest::addColumn<std::optional<qint64>>("position");
        QTest::addColumn<std::optional<qint64>>("duration");
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("remaining");
        // Gives each cell the column's exact type: QTest checks it, and a plain int does not fit a
        // std::optional<qint64> column.
        const auto ms = [](std::optional<qint64> v) { return v; };
        QTest::addRow("absent") << ms(0) << ms(std::nullopt) << QString() << QString();
        QTest::addRow("zero") << ms(0) << ms(0) << QString() << QString();
        QTest::addRow("negative") << ms(0) << ms(-5) << QString() << QString();
        // Times are rounded to the nearest minute: 29,999 ms is just under half a minute, 30,000
        // ms is exactly half and counts as one.
        QTest::addRow("29.999 s") << ms(0) << ms(29'999) << "0m" << "0m left";
        QTest::addRow("30 s") << ms(0) << ms(30'000) << "1m" << "1m left";
        // 3,570,000 ms is 59.5 minutes. Rounding comes before the split into hours, so this is "1h
        // 0m" and not "60m".
        QTest::addRow("59.5 min") << ms(0) << ms(3'570'000) << "1h 0m" << "1h 0m left";
        QTest::addRow("90 min, 18 in") << ms(1'080'000) << ms(5'400'000) << "1h 30m" << "1h 12m left";
        QTest::addRow("position at the end") << ms(5'400'000) << ms(5'400'000) << "1h 30m" << QString();
        QTest::addRow("position past the end") << ms(6'000'000) << ms(5'400'000) << "1h 30m" << QString();
        // An unknown position is not taken as the start: position 0 gives a remaining text in the
        // rows above, no position gives none.
        QTest::addRow("no position") << ms(std::nullopt) << ms(5'400'000) << "1h 30m" << QString();
    }
    void durations()
    {
        QFETCH(std::optional<qint64>, position);
        QFETCH(std::optional<qint64>, duration);
        QFETCH(QString, runtime);
        QFETCH(QString, remaining);
        QCOMPARE(formatRuntime(duration), runtime);
        QCOMPARE(formatRemaining(position, duration), remaining);
    }

    void anEmptyPosterLooksUp()
    {
        PosterFixture f{QString()};
        TmdbPoster posters(*f.container, &f.images);
        const Tile own = posterTile({.id = "a", .title = "Own", .posterUrl = "http://127.0.0.1:1/a.png"});
        (void)posters.poster(own, QSize(130, 195), {});
        QCOMPARE(posters.lookupCount(), 0);
        QCOMPARE(f.images.asked.size(), 1);
        const Tile blank = lookedUp(QStringLiteral("Blank"));
        QVERIFY(blank.image.isEmpty());
        // The look-up starts within this call: it is counted straight after, with no event loop in
        // between, so no picture can be there yet.
        QVERIFY(!posters.poster(blank, QSize(130, 195), {}));
        QCOMPARE(posters.lookupCount(), 1);
    }

    // Key and image switch are both on, so the unfinished TMDB search is what holds the generated
    // poster back. The three calls stand for repeated painting meanwhile.
    void aLoadingLookUpAsksNoPoster()
    {
        PosterFixture f(QStringLiteral("sk-test"), true, true);
        TmdbPoster posters(*f.container, &f.images);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!posters.poster(lookedUp(QStringLiteral("Waiting")), QSize(130, 195), {}));
        // A late request would go unseen if the counts were read before pending events had run.
        QTest::qWait(50);
        QCOMPARE(f.queue()->askedCount(), 0);
        QCOMPARE(f.ai.imageRequests(), 0);
    }

    void noKeyOrImagesOffAsksNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("imagesOn");
        QTest::addRow("blank key") << QStringLiteral("   ") << true;
        QTest::addRow("no key") << QString() << true;
        QTest::addRow("images off") << QStringLiteral("sk-test") << false;
    }
    void noKeyOrImagesOffAsksNothing()
    {
        QFETCH(QString, key);
        QFETCH(bool, imagesOn);
        PosterFixture f(key, imagesOn);
        TmdbPoster posters(*f.container, &f.images);
        const Tile tile = lookedUp(QStringLiteral("Unknown Title"));
        bool answered = false;
        (void)posters.poster(tile, QSize(130, 195), [&] { answered = true; });
        QTRY_VERIFY(answered);  // the look-up found nothing
        // This second call is the one that matters: the look-up has ended empty, so with a key and
        // images on, the AI queue would now be asked.
        QVERIFY(!posters.poster(tile, QSize(130, 195), {}));
        QTest::qWait(20);
        QCOMPARE(f.queue()->askedCount(), 0);
        QCOMPARE(f.ai.imageRequests(), 0);
    }

    // Two rounds are needed: the first starts the look-ups, the second paints the titles again
    // once these have found nothing, and that fills the queue.
    void aMissingPosterIsGeneratedOnceTwoAtATime()
    {
        PosterFixture f(QStringLiteral("sk-test"));
        TmdbPoster posters(*f.container, &f.images);
        const QStringList titles{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
        int answered = 0;
        for (const QString &title : titles)
            (void)posters.poster(lookedUp(title), QSize(130, 195), [&] { ++answered; });
        QTRY_COMPARE(answered, 3);  // three look-ups without a poster
        for (const QString &title : titles)
            (void)posters.poster(lookedUp(title), QSize(130, 195), {});
        // No event loop has run since the second round, so no request can have ended: kAtOnce are
        // running and the rest wait.
        QCOMPARE(f.queue()->running(), AiPosterQueue::kAtOnce);
        QTRY_COMPARE(f.queue()->running(), 0);
        QCOMPARE(f.ai.imageRequests(), 3);
        // NoImages never delivers a picture, so a value here has to be the generated one.
        QTRY_VERIFY(posters.poster(lookedUp(QStringLiteral("One")), QSize(130, 195), {}).has_value());
        // Painting again, or another page later in the run, asks nothing more.
        TmdbPoster later(*f.container, &f.images);
        (void)later.poster(lookedUp(QStringLiteral("Two")), QSize(130, 195), {});
        QTest::qWait(20);
        QCOMPARE(f.ai.imageRequests(), 3);
    }

    void castRowAndGenres()
    {
        CastRow empty({}, {}, nullptr);
        QCOMPARE(empty.sizeHint(), QSize(0, 0));
        QVERIFY(empty.isHidden());
        QList<CastMember> tapped;
        CastRow row({{QStringLiteral("Ada Marlow"), QStringLiteral(""), std::nullopt},
                     {QStringLiteral("Jon Ferris"), QStringLiteral("Director"), QStringLiteral("")}},
                    [&](const CastMember &member) { tapped.append(member); }, nullptr);
        // An empty role makes no label, so of the two members just the second has one.
        QCOMPARE(row.findChildren<QLabel *>(QStringLiteral("castRole")).size(), 1);
        QWidget *first = row.findChildren<QWidget *>(QStringLiteral("castMember")).value(0);
        QVERIFY(first);
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped.first().name, QStringLiteral("Ada Marlow"));

        // The strip is as tall as its members need: a wrapped name makes it taller, and shows in full.
        const auto roleBottomIn = [](CastRow &cast) {
            // The layout settles on show and through events, so positions are read after both. The
            // result is the role's lower edge from the top of the viewport; a value above the
            // viewport's height would mean the text is cut off.
            cast.resize(600, cast.sizeHint().height());
            cast.show();
            QCoreApplication::processEvents();
            auto *scroll = cast.findChild<QScrollArea *>();
            QLabel *role = cast.findChild<QLabel *>(QStringLiteral("castRole"));
            return std::pair{role->mapTo(scroll->viewport(), QPoint(0, role->height())).y(), scroll};
        };
        // Both strips have the same role, so a difference in height comes from the name.
        CastRow shortNames({{QStringLiteral("Ada"), QStringLiteral("Lead"), std::nullopt}}, {}, nullptr);
        CastRow wrapped({{QStringLiteral("Maximilian Bartholomew Fairweather"), QStringLiteral("Lead"), std::nullopt}}, {}, nullptr);
        const auto [shortBottom, shortScroll] = roleBottomIn(shortNames);
        const auto [wrappedBottom, wrappedScroll] = roleBottomIn(wrapped);
        QVERIFY(shortScroll->height() < wrappedScroll->height());
        QVERIFY(shortBottom <= shortScroll->viewport()->height());
        QVERIFY(wrappedBottom <= wrappedScroll->viewport()->height());
        QVERIFY(wrappedBottom > shortBottom);

        // Nine genres go in; the first six come out in their order, as texts and as labels.
        GenrePills nine({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
        QCOMPARE(nine.shown(), (QStringList{"a", "b", "c", "d", "e", "f"}));
        QCOMPARE(nine.findChildren<QLabel *>(QStringLiteral("genrePill")).size(), 6);
        GenrePills none({});
        QVERIFY(none.isHidden());
    }
};

VELMORA_TEST_MAIN(TestPosterViews)
#include "tst_poster_views.moc"
