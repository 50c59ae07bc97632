#include "test_main.h"
#include "ui/theme/app_theme.h"

#include <QRegularExpression>
#include <QTest>
#include <QWidget>

using namespace velmora;

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modeText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("mode");
        QTest::addRow("light") << "light" << int(ThemeMode::Light);
        QTest::addRow("dark") << "dark" << int(ThemeMode::Dark);
        QTest::addRow("system") << "system" << int(ThemeMode::System);
        QTest::addRow("capital letter") << "Dark" << int(ThemeMode::System);
        QTest::addRow("anything else") << "blue" << int(ThemeMode::System);
        QTest::addRow("empty") << "" << int(ThemeMode::System);
    }

    void modeText()
    {
        QFETCH(QString, stored);
        QFETCH(int, mode);
        QCOMPARE(int(themeModeFromText(stored)), mode);
    }

    void modeRoundTrips()
    {
        for (ThemeMode m : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark})
            QCOMPARE(themeModeFromText(themeModeText(m)), m);
        QCOMPARE(themeModeText(ThemeMode::Light), QStringLiteral("light"));
    }

    void schemesReadWellInBothBrightnesses()
    {
        const AppTheme dark = darkTheme();
        const AppTheme light = lightTheme();
        QCOMPARE(dark.pageBackground, QColor::fromRgba(0xFF0E0E18));
        QCOMPARE(light.pageBackground, QColor::fromRgba(0xFFFBF7F4));
        QVERIFY(dark.scheme.onSurface.lightnessF() > 0.8);
        QVERIFY(light.scheme.onSurface.lightnessF() < 0.2);
        QVERIFY(dark.scheme.surface.lightnessF() < 0.1);
        // The primary colour keeps the accent's hue (a warm red-orange).
        QVERIFY(std::abs(hueOf(dark.scheme.primary) - hueOf(QColor::fromRgba(kAccentColor))) < 3.0);
    }

    void appColorsDeriveFromScheme()
    {
        const ColorScheme scheme = darkTheme().scheme;
        const AppColors colors = AppColors::fromScheme(scheme);
        QColor expected = scheme.onSurface;
        expected.setAlphaF(0.78);
        QCOMPARE(colors.secondaryText, expected);
        QCOMPARE(colors.primaryText, scheme.onSurface);
        QCOMPARE(colors.subtleBorder, scheme.outlineVariant);
        QCOMPARE(colors.subtleSurface, scheme.surfaceContainerHigh);
        QCOMPARE(colors.disabledText.alphaF(), 0.45f);
    }

    void appColorsAreThoseWhereTheWidgetIsDrawn()
    {
        applyTheme(darkTheme());
        const QColor dark = darkTheme().scheme.onSurface, light = lightTheme().scheme.onSurface;
        QWidget page;
        QCOMPARE(AppColors::of(&page).primaryText, dark);
        QCOMPARE(AppColors::of().primaryText, dark);
        QWidget lightRegion;
        lightRegion.setPalette(lightTheme().palette());
        QWidget inside(&lightRegion);
        QCOMPARE(AppColors::of(&lightRegion).primaryText, light);
        QCOMPARE(AppColors::of(&inside).primaryText, light);
        applyTheme(lightTheme());
        QTRY_COMPARE(AppColors::of(&page).primaryText, light);
    }

    void styleSheetNamesEveryToken()
    {
        for (const AppTheme &theme : {darkTheme(), lightTheme()}) {
            const QString sheet = theme.styleSheet();
            QVERIFY(!sheet.contains(QRegularExpression(QStringLiteral("\\{[a-zA-Z0-9]+\\}"))));
            QVERIFY(sheet.contains(theme.attentionSurface.name()));
        }
    }
};

VELMORA_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
