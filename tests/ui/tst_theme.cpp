#include "test_main.h"
#include "ui/theme/app_theme.h"

#include <QRegularExpression>
#include <QList>

#include <cmath>
#include <utility>
#include <QTest>
#include <QWidget>

using namespace velmora;

namespace {

double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour a translucent text leaves on an opaque background.
QColor over(const QColor &text, const QColor &background)
{
    const double a = text.alphaF();
    return QColor::fromRgbF(float(text.redF() * a + background.redF() * (1 - a)),
                            float(text.greenF() * a + background.greenF() * (1 - a)),
                            float(text.blueF() * a + background.blueF() * (1 - a)));
}

}  // namespace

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

    void schemesKeepTheAccentsHue()
    {
        for (const AppTheme &theme : {darkTheme(), lightTheme()})
            QVERIFY(std::abs(hueOf(theme.scheme.primary) - hueOf(QColor::fromRgba(kAccentColor))) < 3.0);
        QVERIFY(darkTheme().pageBackground.lightnessF() < lightTheme().pageBackground.lightnessF());
    }

    void textReadsOnItsBackground_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        for (const auto &[name, theme] : {std::pair{"dark", darkTheme()}, std::pair{"light", lightTheme()}}) {
            const ColorScheme &s = theme.scheme;
            const AppColors colors = AppColors::fromScheme(s);
            const QList<std::pair<const char *, QColor>> backgrounds{{"page", theme.pageBackground},
                                                                     {"surface", s.surface},
                                                                     {"container", s.surfaceContainer},
                                                                     {"high container", s.surfaceContainerHigh}};
            for (const auto &[where, background] : backgrounds) {
                QTest::addRow("%s: primary text on %s", name, where) << colors.primaryText << background;
                QTest::addRow("%s: secondary text on %s", name, where) << colors.secondaryText << background;
                QTest::addRow("%s: tertiary text on %s", name, where) << colors.tertiaryText << background;
            }
            QTest::addRow("%s: button", name) << s.onPrimary << s.primary;
            QTest::addRow("%s: selected row", name) << s.onPrimaryContainer << s.primaryContainer;
            QTest::addRow("%s: attention card", name) << theme.onAttentionSurface << theme.attentionSurface;
        }
    }

    // At least 4.5:1, the usual floor for body text; a translucent text colour counts as drawn on its background.
    void textReadsOnItsBackground()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        const double ratio = contrast(over(text, background), background);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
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

        // A list over a dark region (the player's page) in a light window paints on the window's surfaces.
        QWidget window;
        QWidget darkRegion(&window);
        darkRegion.setPalette(darkTheme().palette());
        QWidget list(&darkRegion);
        QCOMPARE(themeAt(&list).scheme.onSurface, dark);
        QCOMPARE(windowThemeOf(&list).scheme.onSurface, light);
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
