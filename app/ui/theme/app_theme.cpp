#include "ui/theme/app_theme.h"

#include "ui/theme/theme_tokens.h"

#include <QApplication>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStyleHints>
#include <QWidget>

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

void finishTheme(AppTheme &t)
{
    t.loadingBackdrop = QColor::fromRgba(0xFF0A0A0A);
    t.attentionSurface = t.scheme.primaryContainer;
    t.onAttentionSurface = t.scheme.onPrimaryContainer;
}

// Fills {name} placeholders; the sheet reads better with names than with %1..%20.
QString fill(QString text, const QList<std::pair<const char *, QString>> &values)
{
    for (const auto &[name, value] : values)
        text.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), value);
    return text;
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
    finishTheme(t);
    return t;
}

AppTheme lightTheme()
{
    AppTheme t;
    t.scheme = ColorScheme::fromSeed(QColor::fromRgba(kAccentColor), Brightness::Light);
    t.pageBackground = QColor::fromRgba(0xFFFBF7F4);
    t.focusColor = QColor::fromRgba(0x33FF6A4A);
    t.selectedTile = QColor::fromRgba(kAccentColor);
    finishTheme(t);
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
    using namespace tokens;
    const ColorScheme &s = scheme;
    const AppColors text = AppColors::fromScheme(s);
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    return fill(QStringLiteral(
                    "QMainWindow, QDialog { background: {page}; }\n"
                    "QPushButton { background: {primary}; color: {onPrimary}; border: none; border-radius: {pill};"
                    " padding: {s2} {buttonX}; }\n"
                    "QPushButton:disabled { background: {disabledFill}; color: {disabledText}; }\n"
                    "QPushButton[flat=\"true\"] { background: transparent; color: {primary}; }\n"
                    "QLineEdit { background: {field}; color: {onSurface}; border: 1px solid {outlineVariant};"
                    " border-radius: {rSmall}; padding: {s2}; }\n"
                    "QLineEdit:focus { border: 2px solid {primary}; }\n"
                    "QToolTip { background: {inverseSurface}; color: {onInverseSurface}; border: none; }\n"
                    "QProgressBar { background: {track}; border: none; border-radius: 2px; }\n"
                    "QProgressBar::chunk { background: {primary}; border-radius: 2px; }\n"
                    "QListView::item:selected { background: {selectedTile}; }\n"
                    "velmora--TileGridView, QListView#channelList { background: transparent; border: none; }\n"
                    // Text roles.
                    "QLabel[textRole=\"display\"] { font-size: {display}; font-weight: 600; }\n"
                    "QLabel[textRole=\"title\"] { font-size: {title}; }\n"
                    "QLabel[textRole=\"heading\"] { font-size: {heading}; font-weight: 600; color: {onSurface}; }\n"
                    "QLabel[textRole=\"strong\"] { font-weight: 700; }\n"
                    "QLabel[textRole=\"secondary\"] { color: {secondaryText}; }\n"
                    "QLabel[textRole=\"error\"] { color: {error}; }\n"
                    "QLabel[textRole=\"brand\"] { color: {primary}; font-size: {heading}; font-weight: 700;"
                    " letter-spacing: 0.2px; }\n"
                    "QLabel[textRole=\"brandDot\"] { color: {tertiaryText}; font-size: {title}; font-weight: 700; }\n"
                    "QLabel[textRole=\"icon\"] { color: {primary}; font-size: {icon}; }\n"
                    "QLabel[textRole=\"heroIcon\"] { color: {accent}; font-size: {heroIcon}; }\n"
                    // Named widgets.
                    "#sectionName { color: {onSurface}; font-size: {heading}; font-weight: 600; }\n"
                    "#pinField { font-size: {icon}; letter-spacing: {s2}; }\n"
                    "#loadingBox { background: {loadingBackdrop}; }\n"
                    "#cloudSyncCard { background: {attention}; border-radius: {rCard}; }\n"
                    "#cloudSyncCard QLabel { color: {onAttention}; }\n"
                    "#cloudSyncCard QLabel[textRole=\"icon\"] { color: {primary}; }\n"
                    "#snackBarHost { background: {inverseSurface}; border-radius: {rMedium}; }\n"
                    "#snackBarHost QLabel { color: {onInverseSurface}; }\n"
                    "#snackBarHost QPushButton { background: transparent; color: {inversePrimary}; }\n"),
                {{"page", css(pageBackground)},
                 {"primary", css(s.primary)},
                 {"onPrimary", css(s.onPrimary)},
                 {"disabledFill", css(withOpacity(s.onSurface, 0.12))},
                 {"disabledText", css(text.disabledText)},
                 {"field", css(s.surfaceContainer)},
                 {"onSurface", css(s.onSurface)},
                 {"outlineVariant", css(s.outlineVariant)},
                 {"inverseSurface", css(s.inverseSurface)},
                 {"onInverseSurface", css(s.onInverseSurface)},
                 {"inversePrimary", css(s.inversePrimary)},
                 {"track", css(s.surfaceContainerHigh)},
                 {"selectedTile", css(selectedTile)},
                 {"secondaryText", css(text.secondaryText)},
                 {"tertiaryText", css(text.tertiaryText)},
                 {"error", css(s.error)},
                 {"accent", css(accent)},
                 {"loadingBackdrop", css(loadingBackdrop)},
                 {"attention", css(attentionSurface)},
                 {"onAttention", css(onAttentionSurface)},
                 {"display", px(textDisplay)},
                 {"title", px(textTitle)},
                 {"heading", px(textHeading)},
                 {"icon", px(textIcon)},
                 {"heroIcon", px(textHeroIcon)},
                 {"s2", px(space2)},
                 {"buttonX", px(space4 + 2)},
                 {"pill", px(radiusPill)},
                 {"rSmall", px(radiusSmall)},
                 {"rMedium", px(radiusMedium)},
                 {"rCard", px(radiusCard)}})
           + kitStyleSheet(*this) + liveStyleSheet(*this) + playerStyleSheet(*this) + guideStyleSheet(*this) + wizardStyleSheet(*this);
}

// --- Live TV home and the track overrides list ------------------------------------------------------
QString liveStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const ColorScheme &s = theme.scheme;
    const AppColors text = AppColors::fromScheme(s);
    QColor tint = s.primary;
    tint.setAlphaF(0.18);
    return fill(QStringLiteral(
                    "#liveDivider { color: {border}; background: {border}; border: none; max-height: 1px; }\n"
                    "QFrame#liveDivider[frameShape=\"5\"] { max-width: 1px; max-height: 16777215px; }\n"
                    "#homeSidebar, #homeNavRail { background: {low}; }\n"
                    "#homeBottomNav { background: {low}; }\n"
                    "#homeSectionLabel { color: {tertiary}; font-size: {caption}; font-weight: 700;"
                    " letter-spacing: 1px; }\n"
                    "#homeCategories { background: transparent; }\n"
                    "#homeCategories::item { padding: {s2} {s3}; border-radius: {rMedium}; color: {onSurface}; }\n"
                    "#homeCategories::item:hover { background: {high}; }\n"
                    "#homeCategories::item:selected { background: {primaryContainer}; color: {onPrimaryContainer}; }\n"
                    "#homeCategories::item:disabled { padding: 0px; margin: {s1} {s3}; min-height: 1px; max-height: 1px;"
                    " background: {border}; border-radius: 0px; }\n"
                    "#homeChipStrip QScrollBar:horizontal, #homeRowStrip QScrollBar:horizontal { height: {s1};"
                    " background: transparent; border: none; }\n"
                    "#homeChipStrip QScrollBar::handle:horizontal, #homeRowStrip QScrollBar::handle:horizontal {"
                    " background: {border}; border-radius: 2px; min-width: {s8}; }\n"
                    "#homeChipStrip QScrollBar::add-line, #homeChipStrip QScrollBar::sub-line,"
                    " #homeRowStrip QScrollBar::add-line, #homeRowStrip QScrollBar::sub-line { width: 0px; }\n"
                    "#homeNavEntry, #homeBarAction { background: transparent; border: none; color: {secondary};"
                    " padding: {s2}; border-radius: {rMedium}; }\n"
                    "#homeBarAction { font-size: {icon}; }\n"
                    "#homeNavEntry:hover, #homeBarAction:hover { background: {high}; }\n"
                    "#homeNavEntry:checked { color: {accent}; font-weight: 700; }\n"
                    "#homeNavEntry:disabled { color: {disabled}; }\n"
                    "#homeChip { background: {high}; color: {onSurface}; border-radius: {rPill};"
                    " padding: {s1} {s3}; }\n"
                    "#homeChip:checked { background: {primary}; color: {onPrimary}; }\n"
                    "#homeChipStrip, #homeChipRow, #homeRowStrip, #homeRowCards { background: transparent; }\n"
                    "#homeRowTitle { color: {secondary}; font-size: {caption}; font-weight: 700; letter-spacing: 1px; }\n"
                    "#homeRowIcon { color: {accent}; }\n"
                    "#homeBanner { background: {attention}; border-radius: {rCard}; }\n"
                    "#homeBanner QLabel { color: {onAttention}; }\n"
                    "#homeBannerClose { color: {onAttention}; }\n"
                    "#channelCount { color: {tertiary}; }\n"
                    "#overridesList { background: transparent; }\n"
                    "#overridesList::item { border-bottom: 1px solid {border}; }\n"
                    "#overrideAvatar { background: {tint}; color: {primary}; border-radius: 20px; font-size: {icon}; }\n"
                    "#overrideMore { background: transparent; border: none; color: {secondary}; font-size: {icon}; }\n"
                    "#overrideMore::menu-indicator { image: none; }\n"),
                {{"border", css(text.subtleBorder)},
                 {"low", css(s.surfaceContainerLow)},
                 {"high", css(s.surfaceContainerHigh)},
                 {"tertiary", css(text.tertiaryText)},
                 {"secondary", css(text.secondaryText)},
                 {"disabled", css(text.disabledText)},
                 {"onSurface", css(s.onSurface)},
                 {"primary", css(s.primary)},
                 {"onPrimary", css(s.onPrimary)},
                 {"primaryContainer", css(s.primaryContainer)},
                 {"onPrimaryContainer", css(s.onPrimaryContainer)},
                 {"accent", css(theme.accent)},
                 {"attention", css(theme.attentionSurface)},
                 {"onAttention", css(theme.onAttentionSurface)},
                 {"tint", css(tint)},
                 {"caption", QString::number(textCaption) + QStringLiteral("px")},
                 {"icon", QString::number(textIcon) + QStringLiteral("px")},
                 {"s1", QString::number(space1) + QStringLiteral("px")},
                 {"s2", QString::number(space2) + QStringLiteral("px")},
                 {"s3", QString::number(space3) + QStringLiteral("px")},
                 {"s8", QString::number(space8) + QStringLiteral("px")},
                 {"rMedium", QString::number(radiusMedium) + QStringLiteral("px")},
                 {"rCard", QString::number(radiusCard) + QStringLiteral("px")},
                 {"rPill", QString::number(radiusPill) + QStringLiteral("px")}});
}
// --- end of the live TV screens ---------------------------------------------------------------------

// --- Full player: video on black whatever the theme ------------------------------------------------
QString playerStyleSheet(const AppTheme &)
{
    return QStringLiteral("#playerPage, #videoFrame { background: %1; }\n"
                          "#playerError { color: %2; padding: %3px; }\n")
        .arg(css(QColor(Qt::black)), css(withOpacity(QColor(Qt::white), 0.9)))
        .arg(tokens::space6);
}
// --- end of the full player ----------------------------------------------------------------------

// --- The programme guide: toolbar, chips, programme sheet ------------------------------------------
QString guideStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const ColorScheme &s = theme.scheme;
    const AppColors text = AppColors::fromScheme(s);
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    return fill(QStringLiteral(
                    "#guideToolbar { background: {surface}; }\n"
                    "#guideChip { background: transparent; color: {onSurface}; border: 1px solid {outline};"
                    " border-radius: {rSmall}; padding: {s1} {s3}; }\n"
                    "#guideChip:hover { background: {hover}; }\n"
                    "#guideChip:checked { background: {primaryContainer}; color: {onPrimaryContainer};"
                    " border-color: {primaryContainer}; }\n"
                    "#guideChip:focus { border: 2px solid {accent}; }\n"
                    "#guideGroupPicker { background: {field}; color: {onSurface}; border: 1px solid {outlineVariant};"
                    " border-radius: {rSmall}; padding: {s1} {s2}; }\n"
                    "#guideGroupPicker:disabled { color: {disabledText}; }\n"
                    "#guideMessage { color: {secondaryText}; padding: {s6}; }\n"
                    "#programmeTitle { font-size: {title}; font-weight: 800; }\n"
                    "#programmeChannel { color: {secondaryText}; }\n"
                    "#programmeBlurb { color: {secondaryText}; font-size: 13px; }\n"
                    "#programmeBlurb[waiting=\"true\"] { color: {disabledText}; font-size: 12px; }\n"
                    "QLabel#programmePill { color: {tertiaryText}; border: 1px solid {pillBorder};"
                    " border-radius: {rSmall}; padding: 2px {s2}; font-size: {caption}; }\n"
                    "QLabel#programmePill[highlighted=\"true\"] { color: {accent}; border-color: {accentBorder}; }\n"
                    "#programmeAvatar { background: {surfaceHigh}; color: {onSurface}; border-radius: 24px;"
                    " font-size: {icon}; }\n"
                    "#programmeProgress { background: {track}; border: none; border-radius: 1px; }\n"
                    "#programmeProgress::chunk { background: {accent}; border-radius: 1px; }\n"
                    "#programmeAction { background: transparent; border: none; border-radius: {rMedium};"
                    " text-align: left; padding: 0; }\n"
                    "#programmeAction:hover, #programmeAction:focus { background: {hover}; }\n"
                    "#programmeAction QLabel#actionIcon { color: {onSurface}; font-size: {icon}; }\n"
                    "#programmeAction[highlighted=\"true\"] QLabel#actionIcon { color: {accent}; }\n"
                    "#programmeAction QLabel#actionTitle { color: {onSurface}; font-size: {body}; }\n"
                    "#programmeAction QLabel#actionSubtitle { color: {tertiaryText}; font-size: {caption}; }\n"),
                {{"surface", css(s.surface)},
                 {"surfaceHigh", css(s.surfaceContainerHigh)},
                 {"onSurface", css(s.onSurface)},
                 {"outline", css(s.outline)},
                 {"outlineVariant", css(s.outlineVariant)},
                 {"field", css(s.surfaceContainer)},
                 {"hover", css(text.subtleSurface)},
                 {"primaryContainer", css(s.primaryContainer)},
                 {"onPrimaryContainer", css(s.onPrimaryContainer)},
                 {"accent", css(theme.accent)},
                 {"accentBorder", css(withOpacity(theme.accent, 0.35))},
                 {"pillBorder", css(withOpacity(text.tertiaryText, 0.35))},
                 {"track", css(withOpacity(s.outline, 0.35))},
                 {"secondaryText", css(text.secondaryText)},
                 {"tertiaryText", css(text.tertiaryText)},
                 {"disabledText", css(text.disabledText)},
                 {"title", px(textTitle)},
                 {"body", px(textBody)},
                 {"caption", px(textCaption)},
                 {"icon", px(textIcon)},
                 {"s1", px(space1)},
                 {"s2", px(space2)},
                 {"s3", px(space3)},
                 {"s6", px(space6)},
                 {"rSmall", px(radiusSmall)},
                 {"rMedium", px(radiusMedium)}});
}
// --- end of the programme guide ------------------------------------------------------------------

// --- The channel line-up wizard --------------------------------------------------------------------
QString wizardStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const ColorScheme &s = theme.scheme;
    const AppColors text = AppColors::fromScheme(s);
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    return fill(QStringLiteral(
                    "#LineupWizardScreen, #wizardScroll, #wizardScroll > QWidget > QWidget { background: {surface}; }\n"
                    "#wizardBar, #wizardButtons { background: {surface}; }\n"
                    "#wizardProgress { background: {track}; border: none; max-height: 4px; min-height: 4px; }\n"
                    "#wizardProgress::chunk { background: {accent}; }\n"
                    "#wizardCount { color: {accent}; }\n"
                    "#wizardTip { color: {tertiaryText}; font-size: {caption}; }\n"
                    "#wizardSwitch { color: {onSurface}; font-size: {body}; spacing: {s3}; }\n"
                    "QPushButton#wizardChip { background: transparent; color: {onSurface}; border: 1px solid {outline};"
                    " border-radius: {rSmall}; padding: {s2} {s3}; text-align: left; }\n"
                    "QPushButton#wizardChip:hover { background: {hover}; }\n"
                    "QPushButton#wizardChip:checked { background: {primaryContainer}; color: {onPrimaryContainer};"
                    " border-color: {primaryContainer}; }\n"
                    "QPushButton#wizardChip:focus { border: 2px solid {accent}; }\n"
                    "QPushButton#wizardTextButton { background: transparent; color: {accent}; border: none;"
                    " padding: {s2} {s3}; }\n"
                    "QPushButton#wizardTextButton:hover, QPushButton#wizardTextButton:focus { background: {hover}; }\n"
                    "#wizardQuery { background: {field}; color: {onSurface}; border: 1px solid {outlineVariant};"
                    " border-radius: {rSmall}; padding: {s2}; }\n"
                    "#wizardPick { background: {field}; border-radius: {rMedium}; }\n"
                    "#wizardPick QLabel#pickScore { color: {accent}; font-weight: 700; }\n"),
                {{"surface", css(s.surface)},
                 {"onSurface", css(s.onSurface)},
                 {"outline", css(s.outline)},
                 {"outlineVariant", css(s.outlineVariant)},
                 {"field", css(s.surfaceContainer)},
                 {"hover", css(text.subtleSurface)},
                 {"primaryContainer", css(s.primaryContainer)},
                 {"onPrimaryContainer", css(s.onPrimaryContainer)},
                 {"accent", css(theme.accent)},
                 {"track", css(withOpacity(s.outline, 0.35))},
                 {"tertiaryText", css(text.tertiaryText)},
                 {"body", px(textBody)},
                 {"caption", px(textCaption)},
                 {"s2", px(space2)},
                 {"s3", px(space3)},
                 {"rSmall", px(radiusSmall)},
                 {"rMedium", px(radiusMedium)}});
}
// --- end of the line-up wizard -------------------------------------------------------------------

// --- Screen kit: bottom sheets, dialogs, form errors, state views ---------------------------------
QString kitStyleSheet(const AppTheme &theme)
{
    const ColorScheme &s = theme.scheme;
    return QStringLiteral(
               "#sheetScrim { background: %1; }\n"
               "#bottomSheet { background: %2; border-top-left-radius: %3px; border-top-right-radius: %3px; }\n"
               "#bottomSheetGrip { background: %4; border-radius: %5px; }\n"
               "#confirmDialog { background: %2; }\n"
               "#dialogTitle { font-size: %9px; font-weight: 600; }\n"
               "#dialogMessage, #stateErrorText { color: %6; }\n"
               "#formError { color: %7; }\n"
               "QPushButton[tone=\"error\"] { background: %7; color: %8; }\n")
        .arg(css(withOpacity(QColor(Qt::black), tokens::scrimOpacity)), css(s.surface)).arg(tokens::sheetRadius)
        .arg(css(s.onSurfaceVariant)).arg(tokens::sheetHandleHeight / 2)
        .arg(css(withOpacity(s.onSurface, 0.78)), css(s.error), css(s.onError))
        .arg(tokens::textTitle);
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

const AppTheme &themeAt(const QWidget *w)
{
    const AppTheme &active = activeTheme();
    if (!w)
        return active;
    const bool dark = w->palette().color(QPalette::Window).lightnessF() < 0.5;
    if ((active.scheme.brightness == Brightness::Dark) == dark)
        return active;
    return themeFor(dark ? ThemeMode::Dark : ThemeMode::Light);
}

AppColors AppColors::of(const QWidget *widget)
{
    return fromScheme(themeAt(widget).scheme);
}

}  // namespace velmora
