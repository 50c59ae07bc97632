/*
 * Checks the plain functions that turn films, series, continue items, channels and update state
 * into what the TV hub shows: slides, tiles, destinations and texts. No window or server is
 * needed; small builders make entries with just the fields a case depends on, and the results are
 * compared directly. Most cases are table driven, with a _data slot that fills the rows for the
 * slot of the same name. Placeholder values in those tables, such as "-" or a negative progress,
 * are turned into unset optionals before the call.
 */
#include "test_main.h"
#include "ui/screens/tv/tv_hub_derivations.h"

#include <QTest>

using namespace velmora;

namespace {

// Returned as a shared pointer to const, the form in which entries and source lists hold a
// provider. Only id and kind are set, as the functions tested here pick and compare sources by
// those.
IptvProviderPtr tvSource(const QString &id, ProviderKind kind)
{
    IptvProvider p;
    p.id = id;
    p.kind = kind;
    return std::make_shared<const IptvProvider>(p);
}

// Year and score stay unset unless given, so a missing value can be told from a blank one. The
// index goes into id and title, which lets the expected values be written by hand: 1 gives
// "e:vod:1" and "Film 1".
MovieEntry tvFilm(int i, std::optional<QString> year = {}, std::optional<QString> score = {})
{
    VodItem item;
    item.id = QStringLiteral("e:vod:%1").arg(i);
    item.nativeId = QString::number(i);
    item.title = QStringLiteral("Film %1").arg(i);
    item.year = std::move(year);
    item.rating = std::move(score);
    return {item, tvSource("e", ProviderKind::emby)};
}

SeriesEntry tvSeries(int i)
{
    SeriesItem item;
    item.id = QStringLiteral("e:series:%1").arg(i);
    item.nativeId = QString::number(i);
    item.title = QStringLiteral("Series %1").arg(i);
    return {item, tvSource("e", ProviderKind::emby)};
}

// Kind, provider, film and series are left for the test to fill in, since they decide where the
// item leads.
ContinueItem tvContinue(int i)
{
    ContinueItem item;
    item.title = QStringLiteral("Continue %1").arg(i);
    return item;
}

// T appears in the result alone and cannot be deduced, so callers name it; Make is deduced from
// the argument. A count of 0 gives an empty list.
template <typename T, typename Make>
QList<T> tvMany(int n, Make make)
{
    QList<T> list;
    for (int i = 0; i < n; ++i)
        list << make(i);
    return list;
}

QStringList tvTitles(const QList<TvHeroSlide> &slides)
{
    QStringList titles;
    for (const TvHeroSlide &slide : slides)
        titles << slide.title;
    return titles;
}

}  // namespace

class TestTvHubDerivations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The limits are 3 continue items, 5 films and 5 series, in that order. A short group is not
    // made up from the others: 2 continue items and 10 films give 2 + 5 = 7 slides, not 8. With 4,
    // 6 and 6 all three limits apply, giving 13.
    void heroSlides_data()
    {
        QTest::addColumn<int>("continues");
        QTest::addColumn<int>("films");
        QTest::addColumn<int>("series");
        QTest::addColumn<QStringList>("titles");
        QTest::addRow("2 continue items and 10 films: 7 slides")
            << 2 << 10 << 0
            << QStringList{"Continue 0", "Continue 1", "Film 0", "Film 1", "Film 2", "Film 3", "Film 4"};
        QTest::addRow("at most 3, 5 and 5, in that order")
            << 4 << 6 << 6
            << QStringList{"Continue 0", "Continue 1", "Continue 2", "Film 0", "Film 1", "Film 2", "Film 3",
                           "Film 4", "Series 0", "Series 1", "Series 2", "Series 3", "Series 4"};
        QTest::addRow("series alone") << 0 << 0 << 1 << QStringList{"Series 0"};
        QTest::addRow("nothing") << 0 << 0 << 0 << QStringList{};
    }
    void heroSlides()
    {
        QFETCH(int, continues);
        QFETCH(int, films);
        QFETCH(int, series);
        QFETCH(QStringList, titles);
        // The velmora:: prefix is needed because the slot of the same name hides the free function
        // inside this class. tvFilm is wrapped in a lambda since its default arguments are lost
        // when it is called through a function pointer.
        const QList<TvHeroSlide> slides = velmora::heroSlides(tvMany<ContinueItem>(continues, tvContinue),
                                                              tvMany<MovieEntry>(films, [](int i) { return tvFilm(i); }),
                                                              tvMany<SeriesEntry>(series, tvSeries));
        QCOMPARE(tvTitles(slides), titles);
    }

    void slideSubtitles_data()
    {
        QTest::addColumn<QString>("year");    // "-" for none
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("subtitle");   // "-" for none
        QTest::addRow("both") << "2019" << "7.3" << "2019 • 7.3";
        QTest::addRow("year only") << "2019" << "-" << "2019";
        QTest::addRow("score only") << "-" << "7.3" << "7.3";
        // A blank year counts as missing, so no separator is left in front of the score.
        QTest::addRow("blank year") << " " << "7.3" << "7.3";
        // With neither value the subtitle is unset, not an empty string.
        QTest::addRow("neither") << "-" << "-" << "-";
    }
    void slideSubtitles()
    {
        QFETCH(QString, year);
        QFETCH(QString, score);
        QFETCH(QString, subtitle);
        // Turns the "-" of the table into an unset optional, for the inputs and the expected
        // subtitle alike.
        const auto given = [](const QString &s) { return s == "-" ? std::optional<QString>() : s; };
        const TvHeroSlide slide = TvHeroSlide::fromMovie(tvFilm(1, given(year), given(score)));
        QCOMPARE(slide.subtitle, given(subtitle));
        QVERIFY(std::holds_alternative<MovieDetailKey>(slide.destination));
        QCOMPARE(std::get<MovieDetailKey>(slide.destination).item.id, QStringLiteral("e:vod:1"));
        QVERIFY(std::holds_alternative<SeriesDetailKey>(TvHeroSlide::fromSeries(tvSeries(2)).destination));
    }

    // The index may run past the end, for example when the list shrinks: 5 of 3 slides reads slide
    // 5 % 3 = 2. A count of 0 gives 0 and must be handled apart, as a modulo by zero is undefined;
    // a caller still has to check that there is a slide to read.
    void slideIndexReadModuloTheCount()
    {
        QCOMPARE(heroSlideAt(5, 3), 2);
        QCOMPARE(heroSlideAt(2, 7), 2);
        QCOMPARE(heroSlideAt(4, 1), 0);
        QCOMPARE(heroSlideAt(4, 0), 0);
    }

    // What the item carries matters as well as its kind. An episode that has both a film and a
    // series goes to the series, and a film item whose film is missing falls back to its series.
    // With neither there is no page to open.
    void continueDestinations_data()
    {
        QTest::addColumn<int>("kind");      // 0 film, 1 episode
        QTest::addColumn<bool>("film");
        QTest::addColumn<bool>("series");
        QTest::addColumn<int>("leads");     // 0 nowhere, 1 film page, 2 series page
        QTest::addRow("a film with its film") << 0 << true << false << 1;
        QTest::addRow("an episode of a known series") << 1 << false << true << 2;
        QTest::addRow("an episode carrying a film too") << 1 << true << true << 2;
        QTest::addRow("a film item without its film, with a series") << 0 << false << true << 2;
        QTest::addRow("neither film nor series") << 1 << false << false << 0;
    }
    void continueDestinations()
    {
        QFETCH(int, kind);
        QFETCH(bool, film);
        QFETCH(bool, series);
        QFETCH(int, leads);
        ContinueItem item = tvContinue(0);
        item.provider = tvSource("e", ProviderKind::emby);
        item.kind = kind == 0 ? ContinueKind::movie : ContinueKind::episode;
        if (film)
            item.movie = ::tvFilm(3).item;
        if (series)
            item.series = ::tvSeries(4).item;
        const TvDestination destination = continueDestination(item);
        // All three checks run for every row, so exactly one kind of destination can hold. For a
        // series page the provider must come along too, since the item id alone does not say which
        // source to ask.
        QCOMPARE(leadsNowhere(destination), leads == 0);
        QCOMPARE(std::holds_alternative<MovieDetailKey>(destination), leads == 1);
        QCOMPARE(std::holds_alternative<SeriesDetailKey>(destination), leads == 2);
        if (leads == 2)
            QCOMPARE(std::get<SeriesDetailKey>(destination).provider->id, QStringLiteral("e"));
        // A slide of the item leads to the same place.
        QCOMPARE(TvHeroSlide::fromContinue(item).destination.index(), destination.index());
    }

    // The list order decides: m3u and plex entries are passed over and x1 wins over x2. Without an
    // xtream source the result is null, so callers must check it before use.
    void liveSourceIsTheFirstXtreamOne()
    {
        const SourceList sources{tvSource("m", ProviderKind::m3u), tvSource("p", ProviderKind::plex),
                                 tvSource("x1", ProviderKind::xtream), tvSource("x2", ProviderKind::xtream)};
        QCOMPARE(liveSourceOf(sources)->id, QStringLiteral("x1"));
        QCOMPARE(liveSourceOf({tvSource("m", ProviderKind::m3u)}), nullptr);
        QCOMPARE(liveSourceOf({}), nullptr);

        QList<Channel> channels;
        // Channel is filled by position here, so reordering or inserting a field in that struct
        // changes what these values mean.
        for (int i = 0; i < 300; ++i)
            channels << Channel{QStringLiteral("x1:%1").arg(i), "x1", QStringLiteral("C%1").arg(i), {}, {}, {}, {}, {}, false, 0, {}, {}};
        // The rail takes the first 40 in order, so 300 channels end at index 39; a shorter list is
        // passed through whole.
        const QList<Channel> rail = liveRailChannels(channels);
        QCOMPARE(rail.size(), 40);
        QCOMPARE(rail.last().id, QStringLiteral("x1:39"));
        QCOMPARE(liveRailChannels(channels.mid(0, 3)).size(), 3);

        // Adult channels stay off the rail by name or by group; the next ones fill their places.
        channels[1].name = QStringLiteral("Playboy TV");
        channels[2].group = QStringLiteral("XXX Adults");
        // Filtering happens before the cut to 40. With indexes 1 and 2 gone, place 1 holds channel
        // 3 and the last place holds 39 + 2 = 41.
        const QList<Channel> kept = liveRailChannels(channels);
        QCOMPARE(kept.size(), 40);
        QCOMPARE(kept.at(1).id, QStringLiteral("x1:3"));
        QCOMPARE(kept.last().id, QStringLiteral("x1:41"));
    }

    // Covers the three tile builders. Continue tiles take subtitle, image and progress from the
    // item, film tiles show the year as their subtitle, and channel tiles take the channel's name
    // as title.
    void railTiles()
    {
        ContinueItem item = tvContinue(0);
        item.subtitle = QStringLiteral("S1 E2");
        item.image = QStringLiteral("http://127.0.0.1:1/still.jpg");
        item.progress = 0.4;
        const Tile wide = continueTiles({item}).first();
        QCOMPARE(wide.subtitle, QStringLiteral("S1 E2"));
        QCOMPARE(wide.image, QUrl("http://127.0.0.1:1/still.jpg"));
        QCOMPARE(wide.progress, 0.4);
        MovieEntry entry = tvFilm(7, QStringLiteral("1999"), QStringLiteral("8.1"));
        entry.item.poster = QString();   // an empty poster is no image
        const Tile poster = filmTiles({entry}).first();
        QCOMPARE(poster.subtitle, QStringLiteral("1999"));   // the year alone, not the score
        QVERIFY(poster.image.isEmpty());
        Channel channel{"x:1", "x", "News 24", {}, QStringLiteral("http://127.0.0.1:1/logo.png"), {}, {}, {}, false, 0, {}, {}};
        QCOMPARE(channelTiles({channel}).first().title, QStringLiteral("News 24"));
    }

    // The conditions are tried in order: loading, then a live source, then any source, then none.
    // The first row sets all three flags to show that loading beats the others, and the second
    // sets sources as well to show that live beats it.
    void emptyStateTexts_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("sources");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addRow("loading wins") << true << true << true << "Loading Velmorane"
                                      << "Fetching your synced providers and channels.";
        QTest::addRow("a live source") << false << true << true << "Preparing Live TV"
                                       << "Your live provider is saved, but no channel rows are ready yet.";
        QTest::addRow("some other source") << false << true << false << "No playable rows yet"
                                           << "Open settings to refresh sync or manage your providers.";
        QTest::addRow("no source") << false << false << false << "Sign in to Velmorane"
                                   << "Pair this TV or open settings to connect your account.";
    }
    void emptyStateTexts()
    {
        QFETCH(bool, loading);
        QFETCH(bool, sources);
        QFETCH(bool, live);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(velmora::emptyStateTexts(loading, sources, live), (TvEmptyTexts{title, text}));
    }

    // An offer gives the title with version and build. The text below it is chosen by priority:
    // progress, then error, then notes, then a default sentence. During a download there is no
    // action button and later is disabled, so the banner cannot be dismissed halfway.
    void updateBanner_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<double>("progress");   // below 0: none
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("title");     // empty: not shown
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");    // empty: no button
        QTest::addColumn<bool>("later");
        const QString ready = QStringLiteral("Velmorane 2.1 build 42 is ready");
        // Not shown at all, so the test returns early and the remaining columns of this row are
        // not compared.
        QTest::addRow("nothing") << false << "" << -1.0 << "" << "" << "" << "" << true;
        QTest::addRow("offered with notes") << true << "Faster guide" << -1.0 << "" << ready << "Faster guide"
                                            << "Update now" << true;
        QTest::addRow("offered without notes") << true << "" << -1.0 << "" << ready
                                               << "Install now, or dismiss and keep watching." << "Update now" << true;
        // 0.426 is 42.6 percent and is rounded to 43, not cut to 42. The row name spells out the
        // word because addRow reads it as a printf format.
        QTest::addRow("downloading at 42.6 percent") << true << "Faster guide" << 0.426 << "" << ready
                                               << "Downloading update... 43%" << "" << false;
        // Progress 0 is already a download, so the code must test whether progress is set and not
        // whether it is above zero.
        QTest::addRow("download starting") << true << "" << 0.0 << "" << ready << "Downloading update... 0%" << ""
                                           << false;
        QTest::addRow("the error before the notes") << true << "Faster guide" << -1.0 << "Update failed: boom" << ready
                                                    << "Update failed: boom" << "Update now" << true;
        // An error is shown even without an offer, with a title of its own and a retry button. The
        // token in the address is masked, because this text appears on screen.
        QTest::addRow("only an error, redacted")
            << false << "" << -1.0 << "Update failed: https://127.0.0.1/x.deb?token=s3cret" << "Update failed"
            << "Update failed: https://127.0.0.1/x.deb?token=***" << "Retry" << true;
    }
    void updateBanner()
    {
        QFETCH(bool, available);
        QFETCH(QString, notes);
        QFETCH(double, progress);
        QFETCH(QString, error);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, action);
        QFETCH(bool, later);
        UpdateState state;
        // The version and build number here are the ones spelled out in the expected title, so the
        // two must be changed together.
        if (available) {
            UpdateManifest offer;
            offer.buildNumber = 42;
            offer.versionName = QStringLiteral("2.1");
            offer.url = QStringLiteral("https://127.0.0.1/x.deb");
            // Empty notes stay unset, which leads to the default sentence.
            if (!notes.isEmpty())
                offer.notes = notes;
            state.available = offer;
        }
        if (progress >= 0)
            state.progress = progress;
        if (!error.isEmpty())
            state.error = error;
        const TvUpdateBannerTexts texts = updateBannerTexts(state);
        // The title column doubles as the expected visibility: empty means hidden.
        QCOMPARE(texts.shown, !title.isEmpty());
        if (!texts.shown)
            return;
        QCOMPARE(texts.title, title);
        QCOMPARE(texts.text, text);
        QCOMPARE(texts.downloading, progress >= 0);
        QCOMPARE(texts.actionLabel, action);
        QCOMPARE(texts.laterEnabled, later);
    }
};

VELMORA_TEST_MAIN(TestTvHubDerivations)
#include "tst_tv_hub_derivations.moc"
