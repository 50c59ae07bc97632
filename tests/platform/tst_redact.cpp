#include "test_main.h"
#include "platform/net/redact.h"

#include <QTest>

using namespace velmora;

class TestRedact : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removesCredentials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("xtream live") << "http://tv.example:8080/live/alice/s3cret/1234.ts"
                                     << "http://tv.example:8080/live/***/***/1234.ts";
        QTest::addRow("xtream movie") << "http://tv.example/movie/alice/s3cret/99.mkv"
                                      << "http://tv.example/movie/***/***/99.mkv";
        QTest::addRow("xtream series") << "http://tv.example/series/alice/s3cret/7.mp4"
                                       << "http://tv.example/series/***/***/7.mp4";
        QTest::addRow("xtream timeshift")
            << "http://tv.example/timeshift/alice/s3cret/60/2024-05-01:10-00/1234.ts"
            << "http://tv.example/timeshift/***/***/60/2024-05-01:10-00/1234.ts";
        QTest::addRow("player api query")
            << "http://tv.example/player_api.php?username=alice&password=s3cret&action=get_live_streams"
            << "http://tv.example/player_api.php?username=***&password=***&action=get_live_streams";
        QTest::addRow("api_key") << "https://api.example/3/movie/1?api_key=abc123&language=en"
                                 << "https://api.example/3/movie/1?api_key=***&language=en";
        QTest::addRow("ApiKey any case, first in the query")
            << "GET http://jf:8096/Videos/42/stream.mkv?apikey=k3y&DeviceId=d failed; retry http://jf/Videos/42?ApiKey=k3y"
            << "GET http://jf:8096/Videos/42/stream.mkv?apikey=***&DeviceId=d failed; retry http://jf/Videos/42?ApiKey=***";
        QTest::addRow("ApiKey after Static") << "http://jf/Videos/1/stream.mp4?Static=true&ApiKey=a%2Bb&DeviceId=d"
                                             << "http://jf/Videos/1/stream.mp4?Static=true&ApiKey=***&DeviceId=d";
        QTest::addRow("a longer name ending in ApiKey stays") << "http://h/a?NoApiKey=1" << "http://h/a?NoApiKey=1";
        QTest::addRow("token") << "https://acct.example/x?a=1&token=tok-1" << "https://acct.example/x?a=1&token=***";
        QTest::addRow("X-Plex-Token any case") << "http://plex:32400/library?x-plex-token=plx#frag"
                                               << "http://plex:32400/library?x-plex-token=***#frag";
        QTest::addRow("_pbauth") << "http://acct.example/a?_pbauth=pb.x.y" << "http://acct.example/a?_pbauth=***";
        QTest::addRow("user info") << "http://alice:s3cret@host/list.m3u" << "http://***@host/list.m3u";
        QTest::addRow("inside a message, several URLs")
            << "Connection refused: GET http://h/live/bob/pw1/1.ts, see \"http://h/get.php?username=bob&password=pw1\""
            << "Connection refused: GET http://h/live/***/***/1.ts, see \"http://h/get.php?username=***&password=***\"";
        // A query value runs to the next separator or blank: better to hide a bracket too than leak.
        QTest::addRow("value up to the blank") << "(http://h/a?token=x)y) next" << "(http://h/a?token=*** next";
        QTest::addRow("no URL") << "Failed host lookup: nothing here" << "Failed host lookup: nothing here";
        QTest::addRow("other query values stay") << "http://h/a?user=x&passwordless=1" << "http://h/a?user=x&passwordless=1";
        QTest::addRow("xtream path cut after the password") << "GET http://h/live/alice/s3cret failed"
                                                            << "GET http://h/live/***/***" " failed";
        QTest::addRow("@ in a query is no user info") << "http://h/a?mail=x@y.z" << "http://h/a?mail=x@y.z";
        QTest::addRow("live path without a stream") << "http://h/live/" << "http://h/live/";
    }

    void removesCredentials()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(redact(text), expected);
        QVERIFY(!hasMaskedCredentials(text) || text == expected);
        QCOMPARE(hasMaskedCredentials(expected), expected != text);
    }

    // A masked copy is told from an address that merely holds the mask's characters elsewhere.
    void tellsAMaskedCopy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("masked");
        QTest::addRow("password masked") << "http://h/get.php?username=u&password=***&type=m3u" << true;
        QTest::addRow("user info masked") << "http://***@h/list.m3u" << true;
        QTest::addRow("whole address") << "http://h/get.php?username=u&password=p" << false;
        QTest::addRow("mask in the path") << "http://h/list***.m3u?username=u" << false;
        QTest::addRow("mask in another value") << "http://h/get.php?name=***&password=p" << false;
        QTest::addRow("longer value") << "http://h/get.php?password=****" << false;
    }
    void tellsAMaskedCopy()
    {
        QFETCH(QString, text);
        QFETCH(bool, masked);
        QCOMPARE(hasMaskedCredentials(text), masked);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestRedact)
#include "tst_redact.moc"
