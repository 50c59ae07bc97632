#include "test_main.h"
#include "platform/app_foreground.h"
#include "platform/clock.h"
#include "platform/digest.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/folders.h"
#include "platform/ids.h"
#include "platform/json_values.h"
#include "platform/json_writer.h"
#include "platform/package_info.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace velmora;

class TestPlatformHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueAsText_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("fraction") << QJsonValue(7.3) << "7.3";
        QTest::addRow("whole number") << QJsonValue(7) << "7";
        QTest::addRow("whole double") << QJsonValue(7.0) << "7";
        QTest::addRow("negative") << QJsonValue(-0.5) << "-0.5";
        QTest::addRow("epoch ms") << QJsonValue(1714557600123.0) << "1714557600123";
        QTest::addRow("text") << QJsonValue("12") << "12";
        QTest::addRow("text stays as is") << QJsonValue(" a b ") << " a b ";
        QTest::addRow("boolean") << QJsonValue(true) << "true";
        QTest::addRow("null") << QJsonValue(QJsonValue::Null) << "";
        QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined) << "";
    }

    void valueAsText()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        QCOMPARE(jsonValueAsText(value), expected);
    }

    void valueAsInt_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<qint64>>("fitting");
        QTest::addColumn<QString>("failure");  // what jsonValueAsInt throws; empty: it gives the fitting value
        const std::optional<qint64> none;
        QTest::addRow("integer") << QJsonValue(42) << std::optional<qint64>(42) << "";
        QTest::addRow("truncated") << QJsonValue(7.9) << std::optional<qint64>(7) << "";
        QTest::addRow("negative truncated") << QJsonValue(-7.9) << std::optional<qint64>(-7) << "";
        QTest::addRow("large") << QJsonValue(1714557600123.0) << std::optional<qint64>(1714557600123) << "";
        QTest::addRow("-2^63") << QJsonValue(-9223372036854775808.0)
                               << std::optional<qint64>(std::numeric_limits<qint64>::min()) << "";
        // A server's number past 64 bits is the reply's fault, not the program's.
        QTest::addRow("2^63") << QJsonValue(9223372036854775808.0) << none << "Exception";
        QTest::addRow("1e20") << QJsonValue(1e20) << none << "Exception";
        QTest::addRow("-1e20") << QJsonValue(-1e20) << none << "Exception";
        QTest::addRow("numeric text") << QJsonValue("7") << none << "ProgrammingError";
        QTest::addRow("null") << QJsonValue(QJsonValue::Null) << none << "ProgrammingError";
        QTest::addRow("boolean") << QJsonValue(true) << none << "ProgrammingError";
    }

    void valueAsInt()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<qint64>, fitting);
        QFETCH(QString, failure);
        QCOMPARE(jsonValueAsFittingInt(value), fitting);
        try {
            QCOMPARE(std::optional<qint64>(jsonValueAsInt(value)), fitting);
            QVERIFY(failure.isEmpty());
        } catch (const Exception &e) {
            QCOMPARE(failure, u"Exception");
            QVERIFY(!e.isTransient());
            QCOMPARE(failureWords(std::current_exception()), u"The server sent a reply that could not be read.");
        } catch (const ProgrammingError &) {
            QCOMPARE(failure, u"ProgrammingError");
        }
    }

    void parseJson_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("offset");   // empty: parses
        QTest::addRow("object") << QByteArray(R"({"a":[1,2]})") << "";
        QTest::addRow("truncated") << QByteArray(R"({"a":[1,2)") << "offset 9";
        QTest::addRow("garbage") << QByteArray("<html>") << "offset 1";
        QTest::addRow("empty") << QByteArray() << "offset 0";
    }

    void parseJson()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, offset);
        if (offset.isEmpty()) {
            QCOMPARE(velmora::parseJson(text).object().value("a").toArray().size(), 2);
            return;
        }
        try {
            (void)velmora::parseJson(text, "providers");
            QFAIL("malformed JSON was accepted");
        } catch (const Exception &e) {
            QVERIFY2(e.message().startsWith("Malformed JSON in providers at " + offset), qPrintable(e.message()));
        }
    }

    void writerKeepsRecordOrderAndQtValueForms()
    {
        const QJsonObject position{{"t", qint64(1700000000000)}, {"p", 6.0}, {"n", QStringLiteral("Café \"1\"\n\u0001")}};
        const QJsonObject record{{"z", 1},
                                 {"list", QJsonArray{QJsonObject{{"y", true}, {"b", "x"}}, 7}},
                                 {"byId", QJsonObject{{"k2", position}, {"k1", position}}},
                                 {"extra2", 0.1},
                                 {"extra1", QJsonValue::Null}};
        const JsonOrder order{"z", "absent", {"list", JsonOrder::each({"y", "b"})},
                              {"byId", JsonOrder::each({"p", "t", "n"})}};
        const QByteArray entry = "{\"p\":6,\"t\":1700000000000,\"n\":\"Café \\\"1\\\"\\n\\u0001\"}";
        // Named keys first, in order; the others follow sorted, and ids keep Qt's order too.
        QCOMPARE(writeJson(record, order),
                 QByteArray("{\"z\":1,\"list\":[{\"y\":true,\"b\":\"x\"},7],\"byId\":{\"k1\":") + entry
                     + ",\"k2\":" + entry + "},\"extra1\":null,\"extra2\":0.1}");
        // Without an order, byte for byte what Qt writes.
        QCOMPARE(writeJson(record), QJsonDocument(record).toJson(QJsonDocument::Compact));
        QCOMPARE(QJsonDocument::fromJson(writeJson(record, order)).object(), record);
        QCOMPARE(writeJson(QJsonArray{"a", 2.5}, JsonOrder::each({"x"})), QByteArray("[\"a\",2.5]"));
    }

    void digests()
    {
        QCOMPARE(sha1Hex(QByteArray("abc")), QString("a9993e364706816aba3e25717850c26c9cd0d89d"));
        QCOMPARE(sha256Hex(QString("abc")), QString("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QCOMPARE(sha256Hex(QString("é")), sha256Hex(QByteArray("\xc3\xa9")));
    }

    void settableClockAndIds()
    {
        ManualClock clock(1714557600123);
        QCOMPARE(clockId("p_", clock), QString("p_1714557600123"));
        clock.advance(5);
        QCOMPARE(clockId("xt_", clock), QString("xt_1714557600128"));
        clock.set(QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC));
        QCOMPARE(clock.now().toMSecsSinceEpoch(), qint64(1000));
        QVERIFY(Clock::system()->nowMs() > 1700000000000);
    }

    void foldersRedirectBelowARoot()
    {
        const auto folders = Folders::under("/tmp/velmora-root");
        QCOMPARE(folders->downloads(), QString("/tmp/velmora-root/downloads"));
        QCOMPARE(folders->cache(), QString("/tmp/velmora-root/cache"));
        for (const QString &path : {folders->applicationSupport(), folders->documents(), folders->temporary()})
            QVERIFY(path.startsWith("/tmp/velmora-root/"));
        QVERIFY(!Folders::system()->cache().isEmpty());
    }

    void foregroundReturnsCountAtMostOnceAMinute()
    {
        qint64 now = 0;
        AppForeground foreground([&now] { return now; });
        QSignalSpy resumed(&foreground, &AppForeground::resumed);
        const auto leaveAndReturn = [&](qint64 atMs) {
            now = atMs;
            foreground.applicationStateChanged(Qt::ApplicationInactive);
            foreground.applicationStateChanged(Qt::ApplicationActive);
        };
        leaveAndReturn(30'000);   // start-up's own minute
        QCOMPARE(resumed.size(), 0);
        leaveAndReturn(61'000);
        QCOMPARE(resumed.size(), 1);
        leaveAndReturn(90'000);   // switching windows again soon after
        QCOMPARE(resumed.size(), 1);
        now = 200'000;
        foreground.applicationStateChanged(Qt::ApplicationActive);   // active again without leaving
        QCOMPARE(resumed.size(), 1);
        foreground.applicationStateChanged(Qt::ApplicationHidden);
        foreground.applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(resumed.size(), 2);
    }

    void packageInfoFromTheBuild()
    {
        const PackageInfo info = PackageInfo::current();
        QCOMPARE(info.version, QString(VELMORA_VERSION));
        QCOMPARE(info.buildNumber, QString(VELMORA_BUILD_NUMBER));
        QVERIFY(!info.version.isEmpty());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestPlatformHelpers)
#include "tst_platform_helpers.moc"
