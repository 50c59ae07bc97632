// What the settings page's tiles say and which slider step shows a stored value.

#include "test_main.h"
#include "platform/errors.h"
#include "ui/screens/settings/settings_texts.h"

#include <QTest>

Q_DECLARE_METATYPE(velmora::AsyncValue<QList<velmora::Profile>>)
Q_DECLARE_METATYPE(velmora::AsyncValue<velmora::AuthState>)

using namespace velmora;
using namespace velmora::settings_text;

namespace {

AsyncValue<QList<Profile>> profiles(int count)
{
    QList<Profile> list;
    for (int i = 0; i < count; ++i) {
        Profile profile;
        profile.id = QStringLiteral("p%1").arg(i);
        list.append(profile);
    }
    return AsyncValue<QList<Profile>>::data(list);
}

}  // namespace

class TestSettingsTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void profileCount_data()
    {
        QTest::addColumn<AsyncValue<QList<Profile>>>("value");
        QTest::addColumn<QString>("subtitle");
        QTest::addRow("one") << profiles(1) << "Add a profile to keep favorites separate";
        QTest::addRow("three") << profiles(3) << "3 profiles • tap to switch or manage";
        QTest::addRow("loading") << AsyncValue<QList<Profile>>::loading() << "Loading…";
        QTest::addRow("failed") << AsyncValue<QList<Profile>>::error(std::make_exception_ptr(Exception("x"))) << "—";
    }
    void profileCount()
    {
        QFETCH(AsyncValue<QList<Profile>>, value);
        QFETCH(QString, subtitle);
        QCOMPARE(profilesSubtitle(value), subtitle);
    }

    // The slider shows the stored value clamped to its range; the label shows the value itself.
    void sliders_data()
    {
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<int>("fontPosition");
        QTest::addColumn<QString>("fontText");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("opacityText");
        QTest::addRow("above the range") << 60.0 << 19 << "60" << 1.4 << "140%";
        QTest::addRow("below the range") << 17.6 << 0 << "18" << -0.2 << "-20%";
        QTest::addRow("between steps") << 33.0 << 8 << "33" << 0.35 << "35%";
        QTest::addRow("defaults") << 32.0 << 7 << "32" << 0.5 << "50%";
    }
    void sliders()
    {
        QFETCH(double, fontSize);
        QFETCH(int, fontPosition);
        QFETCH(QString, fontText);
        QFETCH(double, opacity);
        QFETCH(QString, opacityText);
        QCOMPARE(fontSizePosition(fontSize), fontPosition);
        QCOMPARE(fontSizeLabel(fontSize), fontText);
        QCOMPARE(opacityLabel(opacity), opacityText);
        QVERIFY(opacityPosition(opacity) >= 0 && opacityPosition(opacity) <= kOpacitySteps);
        QCOMPARE(fontSizeAt(fontPosition), 18.0 + 2 * fontPosition);
    }

    void opacityStepsAreTenths()
    {
        for (int step = 0; step <= kOpacitySteps; ++step) {
            const double value = opacityAt(step);
            QCOMPARE(QString::number(value, 'g', 17), QString::number(step / 10.0, 'g', 17));
        }
    }

    void shortTexts()
    {
        QCOMPARE(speedSubtitle(1.1), QString("1.10×"));
        QCOMPARE(speedSubtitle(1.0), QString("1.00×"));
        QCOMPARE(subtitleLangSubtitle("off"), QString("Off"));
        QCOMPARE(subtitleLangSubtitle(""), QString("No preference"));
        QCOMPARE(subtitleLangSubtitle("deu"), QString("deu"));
        QCOMPARE(audioLangSubtitle(""), QString("No preference"));
        QCOMPARE(savedLanguage("  FRA "), QString("fra"));
        QCOMPARE(versionSubtitle("2.1.0", "14"), QString("Version 2.1.0+14"));
        QCOMPARE(platformName(), QString("Linux"));
        QCOMPARE(switchAccountMessage(std::nullopt),
                 QString("You will be signed out of this account. Local providers and downloads stay on this device."));
    }

    void accountTile_data()
    {
        QTest::addColumn<AsyncValue<AuthState>>("auth");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("tappable");
        AuthState in{true, QStringLiteral("ann@example.com"), {}, {}};
        AuthState anonymous{true, std::nullopt, {}, {}};
        AuthState expired{false, QStringLiteral("ann@example.com"), {}, kCloudSignInExpiredMessage};
        const QString push = QStringLiteral("Push providers, favorites, recents & resume points to your server.");
        QTest::addRow("loading") << AsyncValue<AuthState>::loading() << "Checking…" << "" << false;
        QTest::addRow("failed") << AsyncValue<AuthState>::error(std::make_exception_ptr(Exception("down")))
                                << "Sync error: down" << "Tap to try again." << true;
        QTest::addRow("signed in") << AsyncValue<AuthState>::data(in) << "ann@example.com"
                                   << "Synced to your Velmorane account" << false;
        QTest::addRow("signed in without e-mail") << AsyncValue<AuthState>::data(anonymous) << "Signed in"
                                                  << "Synced to your Velmorane account" << false;
        QTest::addRow("signed out") << AsyncValue<AuthState>::data(AuthState{}) << "Sign in to sync" << push << true;
        QTest::addRow("sign-in expired") << AsyncValue<AuthState>::data(expired) << "Sign in to sync"
                                         << kCloudSignInExpiredMessage << true;
    }
    void accountTile()
    {
        QFETCH(AsyncValue<AuthState>, auth);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(bool, tappable);
        const TileText tile = settings_text::accountTile(auth);
        QCOMPARE(tile.title, title);
        QCOMPARE(tile.subtitle, subtitle);
        QCOMPARE(tile.tappable, tappable);
    }

    void plexTile()
    {
        const auto linked = AsyncValue<PlexAccount>::data(PlexAccount{QStringLiteral("t"), std::nullopt});
        QCOMPARE(settings_text::plexTile(linked, "Plex").title, QString("Signed in to Plex"));
        const auto noToken = AsyncValue<PlexAccount>::data(PlexAccount{QString(), QStringLiteral("a@b")});
        QCOMPARE(settings_text::plexTile(noToken, "Plex").title, QString("Sign in to Plex"));
        QVERIFY(!plexLinked(AsyncValue<PlexAccount>::loading()));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestSettingsTexts)

#include "tst_settings_texts.moc"
