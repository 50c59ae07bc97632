#include "test_main.h"
#include "data/guide/tonight.h"
#include "data/guide/xmltv_parser.h"

#include "guide_test_support.h"

#include <QTest>

using namespace velmora;
using velmora::test::feed;
using velmora::test::guideStamp;
using velmora::test::halfHourShow;
using velmora::test::kGuideNow;

namespace {

// Ratings are ages here; the real rule lives with the profiles.
bool ageAllowed(const QString &rating, const QString &maxRating)
{
    return rating.toInt() <= maxRating.toInt();
}

QStringList titles(const QList<TonightPick> &picks)
{
    QStringList out;
    for (const TonightPick &p : picks)
        out.append(p.programme.title);
    return out;
}

}  // namespace

class TestTonight : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boundsAreExclusive()
    {
        const TonightSource source{parseXmltv(feed(halfHourShow("a", 0, "at now") + halfHourShow("a", 1, "just after")
                                                   + halfHourShow("a", 4 * 3600 - 1, "just before four hours")
                                                   + halfHourShow("a", 4 * 3600, "at four hours") + halfHourShow("a", -600, "on now"))),
                                   {QStringLiteral("a")}};
        QCOMPARE(titles(pickTonight({source}, kGuideNow, std::nullopt, ageAllowed)),
                 (QStringList{"just after", "just before four hours"}));
    }

    void ratingLimit_data()
    {
        QTest::addColumn<std::optional<QString>>("maxRating");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("limit keeps unrated and allowed") << std::optional<QString>("12")
                                                         << QStringList{"unrated", "twelve"};
        QTest::addRow("no limit") << std::optional<QString>() << QStringList{"unrated", "twelve", "eighteen"};
        QTest::addRow("empty limit is none") << std::optional<QString>("") << QStringList{"unrated", "twelve", "eighteen"};
    }
    void ratingLimit()
    {
        QFETCH(std::optional<QString>, maxRating);
        const TonightSource source{parseXmltv(feed(halfHourShow("a", 60, "unrated") + halfHourShow("a", 120, "twelve", "12")
                                                   + halfHourShow("a", 180, "eighteen", "18"))),
                                   {QStringLiteral("a")}};
        QTEST(titles(pickTonight({source}, kGuideNow, maxRating, ageAllowed)), "expected");
    }

    void atMostFortyEarliestFirst()
    {
        QByteArray body;
        for (int i = 50; i > 0; --i)
            body += halfHourShow("a", i * 60, "t" + QByteArray::number(i));
        const QList<TonightPick> picks = pickTonight({{parseXmltv(feed(body)), {QStringLiteral("a")}}}, kGuideNow,
                                                     std::nullopt, ageAllowed);
        QCOMPARE(picks.size(), 40);
        QCOMPARE(picks.first().programme.title, u"t1");
        QCOMPARE(picks.last().programme.title, u"t40");
    }

    void sourcesWithEqualGuideIdsStayApart()
    {
        // Channel lists: the first source maps "news" twice (the later wins), the second once; channels
        // without a guide id and guide channels without a channel give nothing.
        const TonightSource first{parseXmltv(feed(halfHourShow("news", 60, "first news") + halfHourShow("orphan", 30, "orphan"))),
                                  {QStringLiteral("news"), std::nullopt, QStringLiteral("news")}};
        const TonightSource second{parseXmltv(feed(halfHourShow("news", 30, "second news"))),
                                   {std::nullopt, QStringLiteral("news")}};
        const QList<TonightPick> picks = pickTonight({first, second}, kGuideNow, std::nullopt, ageAllowed);
        QCOMPARE(titles(picks), (QStringList{"second news", "first news"}));
        QCOMPARE(picks[0].source, 1);
        QCOMPARE(picks[0].channel, 1);
        QCOMPARE(picks[1].source, 0);
        QCOMPARE(picks[1].channel, 2);
    }

    void guideIdsMatchExactly()
    {
        const TonightSource source{parseXmltv(feed(halfHourShow("News ", 60, "x"))),
                                   {QStringLiteral("News"), QStringLiteral("news ")}};
        QVERIFY(pickTonight({source}, kGuideNow, std::nullopt, ageAllowed).isEmpty());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestTonight)
#include "tst_tonight.moc"
