#include "test_main.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/line_icons.h"

#include <QRegularExpression>
#include <QList>

#include <cmath>
#include <utility>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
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
                                                                     {"high container", s.surfaceContainerHigh},
                                                                     {"dialog", theme.raisedSurface}};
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

    void scrollBarsAreTheThemes_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("vertical");
        QTest::addRow("dark, vertical") << false << true;
        QTest::addRow("dark, horizontal") << false << false;
        QTest::addRow("light, vertical") << true << true;
        QTest::addRow("light, horizontal") << true << false;
    }

    // Every bar, also one in a scroll area named after it was built: thin, no arrows, the theme's thumb.
    void scrollBarsAreTheThemes()
    {
        QFETCH(bool, light);
        QFETCH(bool, vertical);
        const AppTheme theme = light ? lightTheme() : darkTheme();
        applyTheme(theme);
        QScrollArea area;
        area.setObjectName(QStringLiteral("homeRowStrip"));
        auto *content = new QWidget;
        content->setFixedSize(3000, 3000);
        area.setWidget(content);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QScrollBar *bar = vertical ? area.verticalScrollBar() : area.horizontalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(vertical ? bar->width() : bar->height(), tokens::scrollBarThickness);

        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.subControls = QStyle::SC_All;
        for (QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine}) {
            const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar);
            QVERIFY2(r.width() <= 0 || r.height() <= 0, "an arrow button");
        }
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        QVERIFY(!thumb.isEmpty());
        const QImage shot = bar->grab().toImage();
        QCOMPARE(shot.pixelColor(thumb.center()).rgb(), theme.scrollThumb.rgb());
        QCOMPARE(vertical ? shot.pixelColor(thumb.center().x(), shot.height() - 2).rgb()
                          : shot.pixelColor(shot.width() - 2, thumb.center().y()).rgb(),
                 shot.pixelColor(0, 0).rgb());  // the track shows what is behind it
    }

    // Qt draws square corners once a radius passes half the height, which the pill radius did on every button.
    void buttonsKeepRoundCorners()
    {
        for (const AppTheme &theme : {darkTheme(), lightTheme()}) {
            applyTheme(theme);
            QWidget page;
            auto *button = new QPushButton(QStringLiteral("Play"), &page);
            page.resize(200, 100);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // Through the page: a button's own grab fills its corners with its background.
            const QImage shot = page.grab(button->geometry()).toImage();
            QCOMPARE(shot.pixelColor(shot.width() / 2, 3).rgb(), theme.scheme.primary.rgb());
            QVERIFY(shot.pixelColor(0, 0).rgb() != theme.scheme.primary.rgb());
            QVERIFY(shot.pixelColor(shot.width() - 1, shot.height() - 1).rgb() != theme.scheme.primary.rgb());
        }
    }

    // The theme's focus rings are the only focus mark: the style's own dotted frame draws nothing.
    void noDottedFocusFrame()
    {
        applyTheme(darkTheme());
        QWidget page;
        auto *button = new QPushButton(QStringLiteral("Play"), &page);
        QImage canvas(60, 30, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QStyleOptionFocusRect option;
        option.initFrom(button);
        option.rect = canvas.rect().adjusted(2, 2, -2, -2);
        option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        {
            QPainter painter(&canvas);
            button->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, button);
        }
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                QCOMPARE(qAlpha(canvas.pixel(x, y)), 0);
    }

    // A dialog over a page of the page's colour looked as if it cut the tiles behind it.
    void dialogsStandAboveThePage()
    {
        for (const AppTheme &theme : {darkTheme(), lightTheme()}) {
            applyTheme(theme);
            QVERIFY(theme.raisedSurface.rgb() != theme.pageBackground.rgb());
            ConfirmDialog dialog({.title = QStringLiteral("Remove?"), .confirmLabel = QStringLiteral("Remove")});
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const QImage shot = dialog.grab().toImage();
            QCOMPARE(shot.pixelColor(0, shot.height() / 2).rgb(), theme.raisedBorder.rgb());
            QCOMPARE(shot.pixelColor(tokens::space2, shot.height() / 2).rgb(), theme.raisedSurface.rgb());
        }
    }

    // A glyph asked for at a page's size (the lock over the PIN) fills that size, not the 24 px grid.
    void lineGlyphFillsItsSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("bar icon") << tokens::iconSize;
        QTest::newRow("hero glyph") << tokens::textHeroIcon;
    }
    void lineGlyphFillsItsSize()
    {
        QFETCH(int, size);
        LineIconLabel label(LineGlyph::lock, size, [](const QWidget *) { return QColor(Qt::white); });
        const QImage image = label.pixmap().toImage();
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        const qreal drawn = (bottom - top + 1) / label.pixmap().devicePixelRatio();
        QVERIFY2(drawn > size * 0.6, qPrintable(QStringLiteral("%1 px of %2").arg(drawn).arg(size)));
    }
};

VELMORA_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
