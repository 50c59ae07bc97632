/*
 * Checks the helpers behind the source forms: typed text or a server reply goes in, and a number,
 * a flag, an error message or a provider record comes out. Qt Test runs each slot with a _data
 * partner once per row of that partner's table. The record checks pin which fields are trimmed,
 * which get a default name and which stay unset. No widget is created, so a main without a GUI is
 * enough.
 */
#include "test_main.h"
#include "platform/errors.h"
#include "ui/screens/sources/source_forms.h"

#include <QJsonDocument>
#include <QTest>

using namespace velmora;

namespace {

// Malformed JSON, or a top level that is no object, yields an empty object, so a typo in a row
// would act like the "empty object" case.
QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

}  // namespace

class TestSourceForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connections_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("limit");
        // Bad input has two outcomes: text that is no positive whole number falls back to 5, while
        // a number past 99 is cut to 99, so "5000" gives 99 and not 5.
        QTest::addRow("empty") << "" << 5;
        QTest::addRow("letters") << "abc" << 5;
        QTest::addRow("zero") << "0" << 5;
        QTest::addRow("negative") << "-3" << 5;
        QTest::addRow("fraction") << "2.5" << 5;
        QTest::addRow("hundred") << "100" << 99;
        QTest::addRow("five thousand") << "5000" << 99;
        QTest::addRow("blanks around") << " 12 " << 12;
        QTest::addRow("top") << "99" << 99;
        QTest::addRow("one") << "1" << 1;
    }
    void connections()
    {
        QFETCH(QString, typed);
        QFETCH(int, limit);
        QCOMPARE(parseConnectionsText(typed), limit);
    }

    void xtreamAccount_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addRow("empty object") << QByteArray("{}") << "Invalid response (no user_info). Check server URL.";
        QTest::addRow("null user_info") << QByteArray(R"({"user_info":null})")
                                        << "Invalid response (no user_info). Check server URL.";
        QTest::addRow("auth number 0") << QByteArray(R"({"user_info":{"auth":0}})")
                                       << "Authentication failed. Check username/password.";
        QTest::addRow("auth text 0") << QByteArray(R"({"user_info":{"auth":"0"}})")
                                     << "Authentication failed. Check username/password.";
        QTest::addRow("auth 1") << QByteArray(R"({"user_info":{"auth":1}})") << "";
        // A zero refuses the login, as number or text; a user_info without auth passes.
        QTest::addRow("auth missing") << QByteArray(R"({"user_info":{}})") << "";
    }
    void xtreamAccount()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        // Stays empty when nothing is thrown, which matches the rows with an empty error.
        QString thrown;
        try {
            checkXtreamAccount(parsed(reply));
        } catch (const Exception &e) {
            thrown = e.message();
        }
        QCOMPARE(thrown, error);
    }

    void httpPrefix_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("passes");
        QTest::addRow("http") << "http://a/list.m3u" << true;
        QTest::addRow("https") << "https://a" << true;
        QTest::addRow("capitals") << "HTTP://a" << false;
        QTest::addRow("no scheme") << "a.com/list" << false;
        // Only the first four letters count, in lower case; no colon or slashes are needed.
        QTest::addRow("four letters only") << "httpfoo" << true;
        QTest::addRow("empty") << "" << false;
    }
    void httpPrefix()
    {
        QFETCH(QString, url);
        QFETCH(bool, passes);
        QCOMPARE(startsWithHttp(url), passes);
    }

    void records()
    {
        // The blank name becomes the kind's name, the id is the last argument in decimal, and the
        // connection text "0" ends as the default 5.
        const IptvProvider x = xtreamRecord({"  ", " http://h:8080 ", " bob ", " pw ", "0"}, 1'700'000'000'123);
        QCOMPARE(x.id, QStringLiteral("1700000000123"));
        QCOMPARE(x.name, QStringLiteral("Xtream"));
        QCOMPARE(x.server, QStringLiteral("http://h:8080"));
        QCOMPARE(x.username, QStringLiteral("bob"));
        QCOMPARE(x.password, QStringLiteral(" pw "));  // as typed
        QCOMPARE(x.connectionLimit, 5);

        const IptvProvider m = m3uRecord(" ", " http://a/list.m3u ", 7);
        QCOMPARE(m.name, QStringLiteral("M3U"));
        QCOMPARE(m.m3uUrl, QStringLiteral("http://a/list.m3u"));
        // The server is unset here, which is not the same as empty text.
        QVERIFY(!m.server);

        const IptvProvider j = mediaServerRecord(ProviderKind::jellyfin, "", "http://lan:8096/ ", " al ", "t", "u", 9);
        QCOMPARE(j.name, QStringLiteral("Jellyfin"));
        QCOMPARE(j.server, QStringLiteral("http://lan:8096/"));  // trailing slash kept
        QCOMPARE(j.token, QStringLiteral("t"));
        QCOMPARE(j.userId, QStringLiteral("u"));
        QVERIFY(!j.password);
        QCOMPARE(mediaServerRecord(ProviderKind::emby, " Den ", "http://x", "", "t", "u", 9).name,
                 QStringLiteral("Den"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestSourceForms)
#include "tst_source_forms.moc"
