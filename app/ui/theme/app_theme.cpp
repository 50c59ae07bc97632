#include "ui/theme/app_theme.h"

#include "ui/theme/kit_metrics.h"

#include <QApplication>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStyleHints>

namespace velmora {

namespace {

QColor withOpacity(QColor c, double opacity)
{
    c.setAlphaF(opacity);
    return c;
}

QString css(const QColor &c)
{
    return c.alpha() == 255 ? c.name(QColor::HexRgb)
                            : QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

AppTheme s_active = darkTheme();

}  // namespace

ThemeMode themeModeFromText(const QString &text)
{
    if (text == QLatin1String("light"))
        return ThemeMode::Light;
    if (text == QLatin1String("dark"))
        return ThemeMode::Dark;
    return ThemeMode::System;
}

QString themeModeText(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light: return QStringLiteral("light");
    case ThemeMode::Dark: return QStringLiteral("dark");
    case ThemeMode::System: break;
    }
    return QStringLiteral("system");
}

AppTheme darkTheme()
{
    AppTheme t;
    t.scheme = ColorScheme::fromSeed(QColor::fromRgba(kAccentColor), Brightness::Dark);
    t.pageBackground = QColor::fromRgba(0xFF0E0E18);
    t.focusColor = QColor::fromRgba(0x66FF6A4A);
    t.selectedTile = QColor::fromRgba(0xFFFF8C68);
    return t;
}

AppTheme lightTheme()
{
    AppTheme t;
    t.scheme = ColorScheme::fromSeed(QColor::fromRgba(kAccentColor), Brightness::Light);
    t.pageBackground = QColor::fromRgba(0xFFFBF7F4);
    t.focusColor = QColor::fromRgba(0x33FF6A4A);
    t.selectedTile = QColor::fromRgba(kAccentColor);
    return t;
}

QPalette AppTheme::palette() const
{
    const ColorScheme &s = scheme;
    QPalette p;
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, s.surfaceContainer);
    p.setColor(QPalette::AlternateBase, s.surfaceContainerLow);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(QPalette::Button, s.surfaceContainerHigh);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(QPalette::ToolTipText, s.onInverseSurface);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::BrightText, s.error);
    p.setColor(QPalette::Mid, s.outlineVariant);
    p.setColor(QPalette::Disabled, QPalette::Text, withOpacity(s.onSurface, 0.45));
    p.setColor(QPalette::Disabled, QPalette::WindowText, withOpacity(s.onSurface, 0.45));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, withOpacity(s.onSurface, 0.45));
    return p;
}

QString AppTheme::styleSheet() const
{
    const ColorScheme &s = scheme;
    return QStringLiteral(
               "QMainWindow, QDialog { background: %1; }\n"
               "QPushButton { background: %2; color: %3; border: none; border-radius: 18px; padding: 8px 18px; }\n"
               "QPushButton:disabled { background: %4; color: %5; }\n"
               "QPushButton[flat=\"true\"] { background: transparent; color: %2; }\n"
               "QLineEdit { background: %6; color: %7; border: 1px solid %8; border-radius: 6px; padding: 8px; }\n"
               "QLineEdit:focus { border: 2px solid %2; }\n"
               "QToolTip { background: %9; color: %10; border: none; }\n"
               "QProgressBar { background: %11; border: none; border-radius: 2px; }\n"
               "QProgressBar::chunk { background: %2; border-radius: 2px; }\n"
               "QListView::item:selected { background: %12; }\n")
        .arg(css(pageBackground), css(s.primary), css(s.onPrimary), css(withOpacity(s.onSurface, 0.12)),
             css(withOpacity(s.onSurface, 0.45)), css(s.surfaceContainer), css(s.onSurface), css(s.outlineVariant),
             css(s.inverseSurface))
        .arg(css(s.onInverseSurface), css(s.surfaceContainerHigh), css(selectedTile))
        + kitStyleSheet(*this);
}

// --- Screen kit: bottom sheets, dialogs, form errors, state views ---------------------------------
QString kitStyleSheet(const AppTheme &theme)
{
    const ColorScheme &s = theme.scheme;
    return QStringLiteral(
               "#sheetScrim { background: %1; }\n"
               "#bottomSheet { background: %2; border-top-left-radius: %3px; border-top-right-radius: %3px; }\n"
               "#bottomSheetGrip { background: %4; border-radius: %5px; }\n"
               "#confirmDialog { background: %2; }\n"
               "#dialogTitle { font-size: 18px; font-weight: 600; }\n"
               "#dialogMessage, #stateErrorText { color: %6; }\n"
               "#formError { color: %7; }\n"
               "QPushButton[tone=\"error\"] { background: %7; color: %8; }\n")
        .arg(css(withOpacity(QColor(Qt::black), kit::kScrimOpacity)), css(s.surface)).arg(kit::kSheetRadius)
        .arg(css(s.onSurfaceVariant)).arg(kit::kSheetHandleHeight / 2)
        .arg(css(withOpacity(s.onSurface, 0.78)), css(s.error), css(s.onError));
}
// --- end of the screen kit -----------------------------------------------------------------------

bool systemPrefersDark()
{
    // org.freedesktop.appearance color-scheme: 1 prefers dark, 2 prefers light, 0 no preference.
    QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                          QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.portal.Settings"));
    if (portal.isValid()) {
        portal.setTimeout(300);
        QDBusReply<QDBusVariant> reply = portal.call(QStringLiteral("Read"), QStringLiteral("org.freedesktop.appearance"),
                                                     QStringLiteral("color-scheme"));
        if (reply.isValid()) {
            QVariant value = reply.value().variant();
            if (value.canConvert<QDBusVariant>())
                value = value.value<QDBusVariant>().variant();
            const uint scheme = value.toUInt();
            if (scheme == 1)
                return true;
            if (scheme == 2)
                return false;
        }
    }
    return QPalette().color(QPalette::Window).lightnessF() < 0.5;
}

const AppTheme &themeFor(ThemeMode mode)
{
    static const AppTheme dark = darkTheme();
    static const AppTheme light = lightTheme();
    switch (mode) {
    case ThemeMode::Dark: return dark;
    case ThemeMode::Light: return light;
    case ThemeMode::System: break;
    }
    return systemPrefersDark() ? dark : light;
}

void applyTheme(const AppTheme &theme)
{
    s_active = theme;
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        app->setPalette(theme.palette());
        app->setStyleSheet(theme.styleSheet());
    }
}

const AppTheme &activeTheme()
{
    return s_active;
}

AppColors AppColors::fromScheme(const ColorScheme &scheme)
{
    AppColors c;
    c.primaryText = scheme.onSurface;
    c.secondaryText = withOpacity(scheme.onSurface, 0.78);
    c.tertiaryText = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
    c.disabledText = withOpacity(scheme.onSurface, 0.45);
    c.subtleBorder = scheme.outlineVariant.isValid() ? scheme.outlineVariant : scheme.onBackground;
    c.subtleSurface = scheme.surfaceContainerHigh.isValid() ? scheme.surfaceContainerHigh : scheme.surface;
    return c;
}

AppColors AppColors::of(const QWidget *)
{
    return fromScheme(activeTheme().scheme);
}

}  // namespace velmora
