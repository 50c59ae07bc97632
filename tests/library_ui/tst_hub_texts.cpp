/*
 * Checks three conversions row by row: a raw warning into a sentence for the viewer, an expiry
 * instant into the wording of a chip, and an Xtream account reply into an expiry instant. Each
 * function ending in _data fills a table, and Qt Test runs the slot of the matching name once per
 * row, where QFETCH reads the columns by name. The chip rows are counted from one fixed instant
 * instead of the clock, so their month names hold on any day.
 */
#include "test_main.h"
#include "data/live/xtream_expiry.h"
#include "ui/screens/library/hub_texts.h"

#include <QJsonDocument>
#include <QTest>

using namespace velmora;

// Lets the enum be a test column, whose values are stored as QVariant. The macro belongs outside
// any namespace, hence the full name.
Q_DECLARE_METATYPE(velmora::ExpiryForm)

namespace {

// A fixed instant, so every row reads the same on any day.
const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::LocalTime);

// Negative hours give an instant in the past, and fractions are kept down to the millisecond: 29
// hours is 104,400,000 ms.
QDateTime hoursFromNow(double hours)
{
    return kNow.addMSecs(static_cast<qint64>(hours * 3600 * 1000));
}

}  // namespace

class TestHubTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A sentence is put together from a subject (library, live TV or "A service") and a reason
    // found in the text.
    void friendlyWarning_data()
    {
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("shown");
        QTest::addRow("library, host lookup in any case")
            << "Emby sign-in failed: FAILED HOST LOOKUP: 'lib.example'"
            << "My Library is unreachable — check your internet connection.";
        QTest::addRow("live, refused") << "Live TV unavailable: Connection refused"
                                       << "Live TV is unreachable — check your internet connection.";
        QTest::addRow("other, network") << "Something: network is unreachable"
                                        << "A service is unreachable — check your internet connection.";
        QTest::addRow("library, certificate") << "emby: CERTIFICATE_VERIFY_FAILED"
                                              << "My Library refused a secure connection (certificate problem).";
        // Live TV is named when it is unreachable or rejects the credentials. For a certificate
        // problem or a timeout the expected subject is "A service", as here.
        QTest::addRow("live, handshake") << "live tv: HandshakeException"
                                         << "A service refused a secure connection (certificate problem).";
        QTest::addRow("library, credentials") << "Emby sign-in failed: Failed to authenticate."
                                              << "My Library rejected the saved password — sign in again.";
        QTest::addRow("xtream, credentials") << "Xtream rejected the credentials"
                                             << "Live TV rejected the saved credentials.";
        QTest::addRow("other, invalid login") << "validation_invalid_login"
                                              << "A service rejected the saved credentials.";
        QTest::addRow("library, slow") << "Emby: TimeoutException" << "My Library took too long to respond.";
        QTest::addRow("live, slow") << "Live TV: timeout" << "A service took too long to respond.";
        // This text matches two reasons, so the row pins which of them is tested first.
        QTest::addRow("unreachable wins over slow") << "Emby: SocketException: timeout"
                                                    << "My Library is unreachable — check your internet connection.";
        // The subject alone is not enough: without a known reason the warning comes back
        // unchanged.
        QTest::addRow("nothing known") << "Live TV unavailable: 500 Server Error"
                                       << "Live TV unavailable: 500 Server Error";
        QTest::addRow("no subject, no reason") << "Boom" << "Boom";
    }
    void friendlyWarning()
    {
        QFETCH(QString, warning);
        QFETCH(QString, shown);
        // The qualification is needed, as the slot has the same name and would hide the free
        // function.
        QCOMPARE(velmora::friendlyWarning(warning), shown);
    }

    // The form depends on whole days: up to 30 ahead are counted, from 31 on the month is named.
    void expiryChip_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<ExpiryForm>("form");
        QTest::addColumn<QString>("text");
        QTest::addRow("10 h ahead") << 10.0 << ExpiryForm::expiresIn << "Live TV expires in 0 days";
        QTest::addRow("1 day 5 h ahead") << 29.0 << ExpiryForm::expiresIn << "Live TV expires in 1 day";
        // 743 hours are 30.96 days, cut to 30; one more hour makes 31 and changes the form in the
        // next row.
        QTest::addRow("30 days 23 h ahead") << 30 * 24 + 23.0 << ExpiryForm::expiresIn << "Live TV expires in 30 days";
        QTest::addRow("31 days ahead") << 31 * 24.0 << ExpiryForm::activeUntil << "Live TV active until Jan 2027";
        QTest::addRow("a year ahead") << 365 * 24.0 << ExpiryForm::activeUntil << "Live TV active until Dec 2027";
        // Whole days truncated toward zero: less than a day past is still 0 days left.
        QTest::addRow("10 h ago") << -10.0 << ExpiryForm::expiresIn << "Live TV expires in 0 days";
        QTest::addRow("1 day 2 h ago") << -26.0 << ExpiryForm::expired << "Live TV expired 1 day ago";
        QTest::addRow("3 days ago") << -72.0 << ExpiryForm::expired << "Live TV expired 3 days ago";
        QTest::addRow("29 days ago") << -29 * 24.0 << ExpiryForm::expired << "Live TV expired 29 days ago";
        // Months are days divided by 30 and rounded: 40 / 30 is 1.33 and gives 1, while 45 / 30 is
        // 1.5 and gives 2.
        QTest::addRow("40 days ago") << -40 * 24.0 << ExpiryForm::expired << "Live TV expired 1 month ago";
        QTest::addRow("45 days ago rounds up") << -45 * 24.0 << ExpiryForm::expired << "Live TV expired 2 months ago";
    }
    void expiryChip()
    {
        QFETCH(double, hours);
        QFETCH(ExpiryForm, form);
        QFETCH(QString, text);
        const ExpiryChipText chip = expiryChipText(kNow, hoursFromNow(hours));
        QCOMPARE(chip.form, form);
        QCOMPARE(chip.text, text);
    }

    // Zero can stand for "no expiry" in the seconds column because an exp_date of 0 is itself
    // expected to give none.
    void expiryFromAccountInfo_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("seconds");   // 0: none
        QTest::addRow("decimal text") << QByteArray(R"({"user_info":{"exp_date":"1798761600"}})") << 1798761600LL;
        QTest::addRow("number") << QByteArray(R"({"user_info":{"exp_date":1798761600}})") << 1798761600LL;
        QTest::addRow("zero") << QByteArray(R"({"user_info":{"exp_date":"0"}})") << 0LL;
        QTest::addRow("negative") << QByteArray(R"({"user_info":{"exp_date":-5}})") << 0LL;
        QTest::addRow("not a number") << QByteArray(R"({"user_info":{"exp_date":"abc"}})") << 0LL;
        QTest::addRow("empty text") << QByteArray(R"({"user_info":{"exp_date":""}})") << 0LL;
        QTest::addRow("null") << QByteArray(R"({"user_info":{"exp_date":null}})") << 0LL;
        QTest::addRow("no exp_date") << QByteArray(R"({"user_info":{"auth":1}})") << 0LL;
        QTest::addRow("no user_info") << QByteArray(R"({"server_info":{}})") << 0LL;
    }
    void expiryFromAccountInfo()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, seconds);
        const std::optional<QDateTime> expiry = xtreamExpiryOf(QJsonDocument::fromJson(reply).object());
        QCOMPARE(expiry.has_value(), seconds != 0);
        // The value is read only when there is one. Comparing seconds since the epoch keeps the
        // check independent of the time zone the result carries.
        if (expiry)
            QCOMPARE(expiry->toSecsSinceEpoch(), seconds);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestHubTexts)
#include "tst_hub_texts.moc"
