#include "test_main.h"

#include "guide_ui_support.h"
#include "ui/screens/guide/block_skin.h"
#include "ui/screens/guide/guide_catchup.h"
#include "ui/screens/guide/guide_filters.h"
#include "ui/screens/guide/guide_focus.h"
#include "ui/screens/guide/guide_layout.h"
#include "ui/screens/guide/guide_text_cache.h"
#include "ui/screens/guide/guide_texts.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace velmora;
using namespace velmora::guide;
using namespace velmora::test;

namespace {

IptvProvider xtream()
{
    IptvProvider p;
    p.id = QStringLiteral("src");
    p.name = QStringLiteral("Demo");
    p.kind = ProviderKind::xtream;
    p.server = QStringLiteral("http://127.0.0.1:9");
    p.username = QStringLiteral("user");
    p.password = QStringLiteral("pass");
    return p;
}

QStringList ids(const QList<Channel> &channels)
{
    QStringList out;
    for (const Channel &c : channels)
        out << c.id;
    return out;
}

}  // namespace

class TestGuideLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridOpenedAt1437()
    {
        const QDateTime start = gridStartFor(openedAt());
        QCOMPARE(start, at(0, 12, 0));
        QCOMPARE(windowEnd(start), at(1, 18, 0));
        QCOMPARE(rulerTime(start), QStringLiteral("12:00"));
        QCOMPARE(rulerDate(start.date()), QStringLiteral("12/15"));
        QCOMPARE(scrollToNowTarget(start, openedAt(), 100'000), 548);
        QCOMPARE(nowX(start, openedAt()), 628);

        const QList<RulerTick> ticks = rulerTicks(start);
        QCOMPARE(ticks.size(), 61);
        QCOMPARE(ticks.first(), (RulerTick{"12:00", "12/15"}));
        QCOMPARE(ticks[1], (RulerTick{"12:30", ""}));
        QCOMPARE(ticks[24], (RulerTick{"00:00", "12/16"}));
        QCOMPARE(ticks.last(), (RulerTick{"18:00", ""}));
        for (qsizetype i = 1; i < ticks.size(); ++i)
            QCOMPARE(ticks[i].date.isEmpty(), i != 24);
    }

    void blocks_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("stop");
        QTest::addColumn<int>("placement");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        QTest::newRow("begins before the grid") << at(0, 11, 30) << at(0, 12, 30) << int(Placement::Place) << 0 << 118;
        QTest::newRow("cut at the window end") << at(1, 17, 0) << at(1, 19, 0) << int(Placement::Place) << 6960 << 238;
        QTest::newRow("20 seconds") << at(0, 13, 0) << at(0, 13, 0, 20) << int(Placement::Place) << 240 << 2;
        QTest::newRow("30 hours") << at(0, 12, 0) << at(1, 18, 0) << int(Placement::Place) << 0 << 1440 * 4 - 2;
        QTest::newRow("zero length") << at(0, 13, 0) << at(0, 13, 0) << int(Placement::Place) << 240 << 2;
        QTest::newRow("stops at the grid start") << at(0, 11, 0) << at(0, 12, 0) << int(Placement::Skip) << 0 << 0;
        QTest::newRow("starts at the window end") << at(1, 18, 0) << at(1, 19, 0) << int(Placement::Stop) << 0 << 0;
        QTest::newRow("epoch times") << QDateTime::fromMSecsSinceEpoch(0) << QDateTime::fromMSecsSinceEpoch(0)
                                     << int(Placement::Skip) << 0 << 0;
    }
    void blocks()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, stop);
        QFETCH(int, placement);
        QFETCH(int, left);
        QFETCH(int, width);
        const qint64 grid = gridStartFor(openedAt()).toMSecsSinceEpoch();
        const Placement p = placementOf(start.toMSecsSinceEpoch(), stop.toMSecsSinceEpoch(), grid);
        QCOMPARE(int(p), placement);
        if (p == Placement::Place)
            QCOMPARE(spanOf(start.toMSecsSinceEpoch(), stop.toMSecsSinceEpoch(), grid), (BlockSpan{left, width}));
    }

    void rowLoopOverBadGuides()
    {
        // Overlapping, out-of-order, zero-length and past-the-window programmes in one row.
        const EpgIndex index = guideOf({
            {"c1", at(0, 15, 0), at(0, 16, 0), "late"},
            {"c1", at(0, 13, 0), at(0, 15, 30), "overlap"},
            {"c1", at(0, 11, 0), at(0, 12, 0), "before"},
            {"c1", at(0, 14, 0), at(0, 14, 0), "instant"},
            {"c1", at(1, 18, 0), at(1, 20, 0), "after"},
            {"c1", at(1, 19, 0), at(1, 21, 0), "later"},
        });
        const auto row = index.byChannel().value(QStringLiteral("c1"));
        QStringList placed;
        forEachBlock(row, gridStartFor(openedAt()).toMSecsSinceEpoch(), 0, kGridWidth,
                     [&](qsizetype i, const BlockSpan &) { placed << row[i].title; });
        QCOMPARE(placed, (QStringList{"overlap", "instant", "late"}));
    }

    void overlappingProgrammesEndWhereTheNextBegins()
    {
        const EpgIndex index = guideOf({
            {"c1", at(0, 13, 0), at(0, 15, 0), "long"},
            {"c1", at(0, 14, 0), at(0, 14, 30), "inside"},
            {"c1", at(0, 14, 15), at(0, 15, 30), "across"},
            {"c1", at(0, 16, 0), at(0, 17, 0), "no room"},
            {"c1", at(0, 16, 0, 30), at(0, 16, 30), "same minute"},
        });
        const auto row = index.byChannel().value(QStringLiteral("c1"));
        const qint64 grid = gridStartFor(openedAt()).toMSecsSinceEpoch();
        QStringList titles;
        QList<BlockSpan> spans;
        for (const auto &[i, span] : placedBlocks(row, grid)) {
            titles << row[i].title;
            spans << span;
        }
        QCOMPARE(titles, (QStringList{"long", "inside", "across", "same minute"}));
        QCOMPARE(spans, (QList<BlockSpan>{{240, 238}, {480, 58}, {540, 298}, {960, 114}}));
        for (qsizetype i = 1; i < spans.size(); ++i)
            QVERIFY(spans[i - 1].left + spans[i - 1].width + kBlockGap <= spans[i].left);
        QCOMPARE(blockSpanOf(row, grid, 3), std::nullopt);
        QStringList hitFromLeft;  // a visible range that starts inside a block still finds it
        forEachBlock(row, grid, 500, 600, [&](qsizetype i, const BlockSpan &) { hitFromLeft << row[i].title; });
        QCOMPARE(hitFromLeft, (QStringList{"inside", "across"}));

        // The keys walk the placed blocks only, and keep the block in view.
        QCOMPARE(blockBeside(row, grid, 0, 1), std::optional<qsizetype>(1));
        QCOMPARE(blockBeside(row, grid, 2, 1), std::optional<qsizetype>(4));
        QCOMPARE(blockBeside(row, grid, 0, -1), std::nullopt);
        QCOMPARE(blockNear(row, grid, 500), std::optional<qsizetype>(1));
        QCOMPARE(blockNear(row, grid, 0), std::optional<qsizetype>(0));
        QCOMPARE(blockNear(row, grid, 5000), std::optional<qsizetype>(4));
        QCOMPARE(revealTarget(0, 400, {540, 298}, 6000), 440);   // brought in from the right
        QCOMPARE(revealTarget(700, 400, {540, 298}, 6000), 538); // and from the left
        QCOMPARE(revealTarget(500, 400, {540, 298}, 6000), 500); // already shown
    }

    void blockSkinMatchesTheDrawnShape_data()
    {
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<qreal>("border");
        QTest::addColumn<int>("width");
        QTest::addRow("plain") << 1.0 << 1.0 << 120;
        QTest::addRow("live border") << 1.0 << 1.2 << 120;
        QTest::addRow("high density") << 2.0 << 1.2 << 120;
        QTest::addRow("wider than the strip") << 1.0 << 1.0 << 2300;
        QTest::addRow("too narrow for the pieces") << 1.0 << 1.0 << 6;
    }
    void blockSkinMatchesTheDrawnShape()
    {
        QFETCH(qreal, dpr);
        QFETCH(qreal, border);
        const QColor fill(40, 60, 90, 200);
        const QColor edge(255, 106, 74);
        const auto canvas = [dpr] {
            QImage image(QSize(2400, 80) * dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(QColor(20, 20, 24));
            return image;
        };
        QFETCH(int, width);
        const QRect box(10, 8, width, 56);
        QImage drawn = canvas();
        {
            QPainter p(&drawn);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(edge, border));
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(box).adjusted(border / 2, border / 2, -border / 2, -border / 2), 4, 4);
        }
        QImage pieced = canvas();
        {
            QPainter p(&pieced);
            BlockSkin({fill, edge, border, 4, box.height(), dpr}).paint(p, box);
        }
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = pieced.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(worst <= 24, qPrintable(QString::number(worst)));
    }

    void textCacheLaysOutOncePerTextWidthAndFont()
    {
        QFont font;
        font.setPixelSize(11);
        GuideTextCache cache;
        cache.setFonts({font});
        const QString title = QStringLiteral("Sunday Drama: The Inheritance, the whole season in one night");
        const GuideTextCache::Lines narrow = cache.lines(0, title, 90, 46);
        QCOMPARE(narrow.count(), 2);
        QVERIFY(narrow.second.endsWith(QChar(0x2026)));
        QVERIFY(!narrow.image.isNull() && narrow.image.height() >= 2 * int(narrow.lineHeight));
        QVERIFY(QFontMetricsF(font).horizontalAdvance(narrow.second) <= 90);
        QCOMPARE(cache.lines(0, title, 2000, 46).count(), 1);
        QCOMPARE(cache.lines(0, title, 90, 14).count(), 1);  // no room for a second line: one, elided
        QCOMPARE(cache.size(), 3);
        // A text that fits is one picture for every width and height it fits in.
        QCOMPARE(cache.lines(0, title, 2100, 14).first, title);
        QCOMPARE(cache.size(), 3);
        QCOMPARE(cache.lines(0, title, 90, 46).second, narrow.second);
        QCOMPARE(cache.size(), 3);
        (void)cache.lines(0, title, 90, 46, Qt::red);  // another colour is another picture
        QCOMPARE(cache.size(), 4);
        font.setPixelSize(22);
        cache.setFonts({font});
        QCOMPARE(cache.size(), 0);
        QVERIFY(cache.lines(0, title, 90, 46).lineHeight > narrow.lineHeight);
    }

    void aWordWiderThanTheBlockIsElided()
    {
        QFont font;
        font.setPixelSize(11);
        GuideTextCache cache;
        cache.setFonts({font});
        const QFontMetricsF fm(font);
        const int width = int(fm.horizontalAdvance(QStringLiteral("Morning"))) - 4;
        const GuideTextCache::Lines tight = cache.lines(0, QStringLiteral("Morning Briefing"), width, 46);
        QCOMPARE(tight.count(), 2);
        QVERIFY2(tight.first.endsWith(QChar(0x2026)), qPrintable(tight.first));
        QVERIFY(fm.horizontalAdvance(tight.first) <= width);
        QVERIFY(fm.horizontalAdvance(tight.second) <= width);
    }

    void moves()
    {
        QCOMPARE(moveTarget(548, kStepMinutes, 6000), 668);
        QCOMPARE(moveTarget(6000, kStepMinutes, 6000), 6000);   // Right at the far end stays
        QCOMPARE(moveTarget(200, -kPageMinutes, 6000), 0);      // Page Up near the start
        QCOMPARE(scrollToNowTarget(gridStartFor(openedAt()), openedAt(), 300), 300);
    }

    void relativeTimes_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("text");
        QTest::newRow("45 minutes") << openedAt().addSecs(45 * 60) << QStringLiteral("in 45 min");
        QTest::newRow("2 hours 5 minutes") << openedAt().addSecs(125 * 60) << QStringLiteral("in 2h 5m");
        QTest::newRow("23 hours 59") << openedAt().addSecs(23 * 3600 + 59 * 60) << QStringLiteral("in 23h 59m");
        QTest::newRow("30 hours") << at(1, 20, 30) << QStringLiteral("on 12/16 at 20:30");
    }
    void relativeTimes()
    {
        QFETCH(QDateTime, start);
        QFETCH(QString, text);
        QCOMPARE(relTime(start, openedAt()), text);
    }

    void clocksAndProgress()
    {
        QCOMPARE(fmtClock(at(0, 21, 5)), QStringLiteral("9:05 PM"));
        QCOMPARE(fmtClock(at(0, 0, 0)), QStringLiteral("12:00 AM"));
        QCOMPARE(fmtClock(at(0, 12, 0)), QStringLiteral("12:00 PM"));
        const EpgProgramme p = programmeOf(at(0, 14, 0), at(0, 15, 0));
        QCOMPARE(programmeProgress(p, at(0, 14, 30)), std::optional<double>(0.5));
        QCOMPARE(programmeProgress(p, at(0, 13, 0)), std::optional<double>(0.0));
        QCOMPARE(programmeProgress(p, at(0, 16, 0)), std::optional<double>(1.0));
        QCOMPARE(programmeProgress(programmeOf(at(0, 14, 0), at(0, 14, 0)), openedAt()), std::nullopt);
    }

    void pillsAndTooltips()
    {
        EpgProgramme p = programmeOf(at(0, 14, 0), at(0, 15, 0));
        p.rating = QStringLiteral("   ");
        QCOMPARE(ratingPill(p), std::nullopt);
        p.rating = QStringLiteral("  TV-14 ");
        QCOMPARE(ratingPill(p), std::optional<QString>(QStringLiteral("TV-14")));
        QCOMPARE(programmeTooltip(p), QStringLiteral("Show"));
        p.desc = QStringLiteral("About it");
        QCOMPARE(programmeTooltip(p), QStringLiteral("Show\n\nAbout it"));
        QCOMPARE(countText(0, 250), QStringLiteral("0 / 250"));
    }

    void catchupOffer_data()
    {
        QTest::addColumn<int>("archiveDays");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("stop");
        QTest::addColumn<int>("change");  // 0 none, 1 no stream id, 2 not Xtream, 3 no password, 4 catch-up off
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("marked");
        const QDateTime hourAgo = openedAt().addSecs(-3600);
        QTest::newRow("ended an hour ago, 7 days") << 7 << hourAgo.addSecs(-1800) << hourAgo << 0 << true << true;
        QTest::newRow("archive 0 has no age limit") << 0 << openedAt().addDays(-30) << openedAt().addDays(-30).addSecs(60)
                                                    << 0 << true << true;
        QTest::newRow("3 days 1 hour ago, archive 3") << 3 << openedAt().addSecs(-(3 * 86400 + 3600))
                                                      << openedAt().addSecs(-(3 * 86400)) << 0 << false << false;
        QTest::newRow("2 days 23 hours ago, archive 3") << 3 << openedAt().addSecs(-(2 * 86400 + 23 * 3600))
                                                        << openedAt().addSecs(-(2 * 86400 + 22 * 3600)) << 0 << true
                                                        << true;
        QTest::newRow("on air") << 7 << hourAgo << openedAt().addSecs(60) << 0 << false << false;
        QTest::newRow("to come") << 7 << openedAt().addSecs(60) << openedAt().addSecs(600) << 0 << false << false;
        QTest::newRow("no stream id") << 7 << hourAgo.addSecs(-60) << hourAgo << 1 << false << false;
        QTest::newRow("not an Xtream source") << 7 << hourAgo.addSecs(-60) << hourAgo << 2 << false << true;
        QTest::newRow("no password") << 7 << hourAgo.addSecs(-60) << hourAgo << 3 << false << true;
        QTest::newRow("catch-up off") << 7 << hourAgo.addSecs(-60) << hourAgo << 4 << false << false;
    }
    void catchupOffer()
    {
        QFETCH(int, archiveDays);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, stop);
        QFETCH(int, change);
        QFETCH(bool, offered);
        QFETCH(bool, marked);
        Channel channel = channelOf(4, QStringLiteral("News"), archiveDays);
        IptvProvider source = xtream();
        if (change == 1)
            channel.streamId.reset();
        if (change == 2)
            source.kind = ProviderKind::m3u;
        if (change == 3)
            source.password.reset();
        if (change == 4)
            channel.catchup = false;
        const auto offer = catchupChannel(channel, programmeOf(start, stop), source, PanelClock{}, openedAt());
        QCOMPARE(offer.has_value(), offered);
        QCOMPARE(hasCatchupMark(channel, start.toMSecsSinceEpoch(), stop.toMSecsSinceEpoch(),
                                openedAt().toMSecsSinceEpoch()),
                 marked);
    }

    void catchupChannelFields_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::newRow("3 hours") << 3 << 180;
        QTest::newRow("30 hours") << 30 << 1440;
    }
    void catchupChannelFields()
    {
        QFETCH(int, hours);
        QFETCH(int, minutes);
        const QDateTime start = openedAt().addSecs(-(hours + 1) * 3600);
        const EpgProgramme p = programmeOf(start, start.addSecs(hours * 3600), QStringLiteral("Big Match"));
        const Channel channel = channelOf(4, QStringLiteral("Sport"), 0);
        const auto c = catchupChannel(channel, p, xtream(), PanelClock{}, openedAt());
        QVERIFY(c);
        QCOMPARE(c->id, QStringLiteral("src:4:ts:") + QString::number(start.toMSecsSinceEpoch()));
        QCOMPARE(c->name, QStringLiteral("Channel 4 \u00B7 Big Match"));
        QCOMPARE(c->url, QStringLiteral("http://127.0.0.1:9/timeshift/user/pass/%1/%2/4.ts")
                             .arg(minutes)
                             .arg(start.toString(QStringLiteral("yyyy-MM-dd:HH-mm"))));
        QCOMPARE(c->providerId, channel.providerId);
        QCOMPARE(c->group, channel.group);
        QCOMPARE(c->streamId, channel.streamId);
        QCOMPARE(c->epgChannelId, channel.epgChannelId);
        QCOMPARE(c->catchup, false);
        QCOMPARE(c->archiveDays, 0);
        QVERIFY(!c->isFilmOrEpisode());
    }

    void filters()
    {
        const QList<Channel> channels{channelOf(1, QStringLiteral(" News ")), channelOf(2, QStringLiteral("sport")),
                                      channelOf(3, QStringLiteral("News")), channelOf(4), channelOf(5, QStringLiteral("Arts"))};
        const EpgIndex index = guideOf({{"c1", at(0, 14, 0), at(0, 15, 0), "Morning"},
                                        {"c2", at(0, 14, 0), at(0, 15, 0), "Goals tonight"},
                                        {"c2", at(0, 15, 0), at(0, 16, 0), "Tennis Finals"},
                                        {"c3", at(0, 14, 0), at(0, 15, 0), "x"},
                                        {"c5", at(0, 14, 0), at(0, 15, 0), "y"}});
        const QList<Channel> guide = guideChannels(channels, index);
        QCOMPARE(ids(guide), (QStringList{"src:1", "src:2", "src:3", "src:5"}));
        QCOMPARE(groups(guide), (QStringList{"Arts", "News", "sport"}));
        const QStringList favorites{"src:3", "src:1", "src:9"};
        const QStringList recents{"src:5", "src:4", "src:2", "src:9"};
        QCOMPARE(ids(filterChannels(guide, EpgFilterKind::favorites, {}, favorites, recents)),
                 (QStringList{"src:1", "src:3"}));
        QCOMPARE(ids(filterChannels(guide, EpgFilterKind::recent, {}, favorites, recents)),
                 (QStringList{"src:5", "src:2"}));
        QCOMPARE(ids(filterChannels(guide, EpgFilterKind::group, QStringLiteral("News"), favorites, recents)),
                 (QStringList{"src:1", "src:3"}));
        QCOMPARE(filterChannels(guide, EpgFilterKind::group, std::nullopt, favorites, recents).size(), 4);
        QCOMPARE(filterChannels(guide, EpgFilterKind::favorites, {}, {}, recents).size(), 0);

        const QDateTime now = at(0, 14, 30);
        QVERIFY(matchesSearch(guide[1], index, QStringLiteral("  GOALS "), now));   // on now
        QVERIFY(matchesSearch(guide[1], index, QStringLiteral("tennis"), now));     // next
        QVERIFY(matchesSearch(guide[0], index, QStringLiteral("news"), now));       // group
        QVERIFY(matchesSearch(guide[0], index, QStringLiteral("channel 1"), now));  // name
        QVERIFY(!matchesSearch(guide[0], index, QStringLiteral("tennis"), now));
        QVERIFY(matchesSearch(guide[0], index, QStringLiteral("   "), now));
    }

    // Kept while the line-up and the guide are the same values; a new value of either is derived again.
    void lineUpDerivedAgainForANewLineUpOrGuide()
    {
        QList<Channel> channels{channelOf(1, QStringLiteral("News")), channelOf(2, QStringLiteral("Arts"))};
        const EpgIndex first = guideOf({{"c1", at(0, 14, 0), at(0, 15, 0), "a"}});
        GuideLineUp lineUp;
        lineUp.update(channels, first);
        QCOMPARE(ids(lineUp.channels()), QStringList{"src:1"});
        QCOMPARE(lineUp.groups(), QStringList{"News"});

        const EpgIndex second = guideOf({{"c1", at(0, 14, 0), at(0, 15, 0), "a"}, {"c2", at(0, 14, 0), at(0, 15, 0), "b"}});
        lineUp.update(channels, second);
        QCOMPARE(ids(lineUp.channels()), (QStringList{"src:1", "src:2"}));
        QCOMPARE(lineUp.groups(), (QStringList{"Arts", "News"}));

        // Edited in place (it detaches), so the line-up is another value even at the same address.
        channels.removeFirst();
        lineUp.update(channels, second);
        QCOMPARE(ids(lineUp.channels()), QStringList{"src:2"});
        QCOMPARE(lineUp.groups(), QStringList{"Arts"});
    }
};

VELMORA_TEST_MAIN(TestGuideLayout)
#include "tst_guide_layout.moc"
