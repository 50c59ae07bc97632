/*
 * Builds the dark and light themes, turns a theme into a QPalette and one long style sheet, and
 * remembers which theme is in force. darkTheme and lightTheme set what differs between the two,
 * then finishTheme derives the rest from the scheme. applyTheme stores a copy in s_active before
 * it hands the palette and sheet to the application, so code that paints from activeTheme agrees
 * with the styled widgets. themeAt judges a widget by the lightness of its window colour, which
 * ties it to the Window role that palette sets, and takes the opposite theme from themeFor when
 * the two disagree.
 */
#include "ui/theme/app_theme.h"

#include "ui/theme/family_sheets.h"
#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

#include <QApplication>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStyleHints>
#include <QWidget>

namespace velmora {

namespace {

// Fills the fields that follow from the scheme or are the same in both themes. The scheme has to
// be set before the call: with a default one the copied colours would be invalid and the
// brightness would read as dark.
void finishTheme(AppTheme &t)
{
    t.loadingBackdrop = QColor::fromRgba(0xFF0A0A0A);
    t.attentionSurface = t.scheme.primaryContainer;
    t.onAttentionSurface = t.scheme.onPrimaryContainer;
    // fromRgba reads the value as alpha, red, green, blue and keeps the alpha: 0x66 is 102 of 255,
    // so the border is 40% opaque. The QColor constructor that takes a QRgb would drop the alpha.
    t.catchupBorder = QColor::fromRgba(0x66FFB088);
    const bool light = t.scheme.brightness == Brightness::Light;
    // Raised means lighter in both themes, but the container roles run in opposite directions. The
    // light scheme's lowest container is tone 100, pure white over an off-white page, while the
    // dark scheme's high container is tone 17 over a nearly black page.
    t.raisedSurface = light ? t.scheme.surfaceContainerLowest : t.scheme.surfaceContainerHigh;
    t.raisedBorder = t.scheme.outlineVariant;
    t.scrollThumb = t.scheme.outlineVariant;
    t.scrollThumbHover = t.scheme.outline;
}

// Built during static initialisation, so activeTheme returns a complete dark theme even before the
// first applyTheme. The colour code it runs uses only compile-time constants, so the
// initialisation order between source files does not matter.
AppTheme s_active = darkTheme();

}  // namespace

// The match is exact and case-sensitive. An empty string, an unknown word or "Light" with a
// capital all give System, so a damaged setting falls back to following the desktop.
ThemeMode themeModeFromText(const QString &text)
{
    if (text == QLatin1String("light"))
        return ThemeMode::Light;
    if (text == QLatin1String("dark"))
        return ThemeMode::Dark;
    return ThemeMode::System;
}

// The inverse of themeModeFromText: each mode's text reads back as the same mode, so the words in
// the two functions have to change together. System leaves the switch and takes the last return,
// as would a value outside the enum.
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
    // The accent's own red, green and blue with alpha 0x66, about 40%; the light theme uses 0x33,
    // 20%, for the same glow.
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
    // Runs after the scheme is assigned because it copies colours out of it.
    finishTheme(t);
    return t;
}

// Gives the colours to widgets and roles that the style sheet leaves alone. Window must stay
// clearly dark or clearly light, since themeAt reads it back to tell the themes apart: the dark
// page 0E0E18 has a lightness of about 0.07 and the light page FBF7F4 about 0.97, on either side
// of its 0.5 limit.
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
    // setColor without a group writes the active, inactive and disabled groups alike, so these
    // three have to come after the general calls or they would be overwritten. The 0.45 matches
    // AppColors::disabledText, which keeps palette-drawn and sheet-drawn disabled text the same.
    p.setColor(QPalette::Disabled, QPalette::Text, withOpacity(s.onSurface, 0.45));
    p.setColor(QPalette::Disabled, QPalette::WindowText, withOpacity(s.onSurface, 0.45));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, withOpacity(s.onSurface, 0.45));
    return p;
}

// Returns the application's whole sheet: the general rules first, then the sheet of each family of
// screens. Where two selectors are equally specific the later rule wins, so the order of the
// joined parts matters and a family's rule can override a general one.
QString AppTheme::styleSheet() const
{
    using namespace tokens;
    const ColorScheme &s = scheme;
    const AppColors text = AppColors::fromScheme(s);
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // The names in braces are filled from the table below, and only for this first part; the
    // appended sheets fill their own. A namespaced class is written with two dashes, so
    // velmora--TileGridView matches velmora::TileGridView. The textRole selectors compare a
    // dynamic property, which Qt evaluates when a widget is polished. The button padding is space2
    // less 2 because the transparent 2px border already takes that room.
    return fill(QStringLiteral(
                    "QMainWindow { background: {page}; }\n"
                    // The focus ring of each control is the one focus mark: Qt's dotted rectangle would sit
                    // inside it on buttons, chips, list rows and tabs.
                    "* { outline: none; }\n"
                    // The ring's room is always there, so a button keeps its size when it takes the focus.
                    "QPushButton { background: {primary}; color: {onPrimary}; border: 2px solid transparent;"
                    " border-radius: {pill}; padding: {buttonY} {buttonX}; }\n"
                    "QPushButton:focus { border-color: {onSurface}; }\n"
                    "QPushButton:disabled { background: {disabledFill}; color: {disabledText}; }\n"
                    "QPushButton[flat=\"true\"] { background: transparent; color: {primary}; }\n"
                    "QPushButton[flat=\"true\"]:focus { border-color: {accent}; }\n"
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
                    "#pinField, #pinConfirmField { font-size: {icon}; letter-spacing: {s2}; }\n"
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
                 {"buttonX", px(space4)},
                 {"buttonY", px(space2 - 2)},
                 {"pill", px(pillRadius(space2 - 2, 1))},
                 {"rSmall", px(radiusSmall)},
                 {"rMedium", px(radiusMedium)},
                 {"rCard", px(radiusCard)}})
           + controlsStyleSheet(*this) + scrollBarStyleSheet(*this)
           + kitStyleSheet(*this) + liveStyleSheet(*this) + playerStyleSheet(*this) + guideStyleSheet(*this) + wizardStyleSheet(*this)
           + sourcesStyleSheet(*this) + libraryStyleSheet(*this) + searchStyleSheet(*this)
           + accountStyleSheet(*this) + settingsStyleSheet(*this) + quadStyleSheet(*this)
           + profilesStyleSheet(*this)
           + tvStyleSheet(*this) + detailStyleSheet(*this) + hubSectionsStyleSheet(*this);
}

// Asks the desktop portal first and falls back to the lightness of the palette's window colour.
// The call blocks the calling thread until an answer or the timeout.
bool systemPrefersDark()
{
    // org.freedesktop.appearance color-scheme: 1 prefers dark, 2 prefers light, 0 no preference.
    QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                          QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.portal.Settings"));
    if (portal.isValid()) {
        // Qt's default D-Bus timeout is about 25 seconds, long enough to freeze the interface if
        // the portal hangs; this limits the wait for the reply to 300 ms.
        portal.setTimeout(300);
        QDBusReply<QDBusVariant> reply = portal.call(QStringLiteral("Read"), QStringLiteral("org.freedesktop.appearance"),
                                                     QStringLiteral("color-scheme"));
        if (reply.isValid()) {
            QVariant value = reply.value().variant();
            // Read can deliver the number inside a second variant. The extra layer is removed only
            // when present, so a plain value works too; left wrapped, it would convert to 0 and
            // look like no preference.
            if (value.canConvert<QDBusVariant>())
                value = value.value<QDBusVariant>().variant();
            // A value that is not a number becomes 0. Anything but 1 or 2 passes both tests and
            // reaches the palette fallback.
            const uint scheme = value.toUInt();
            if (scheme == 1)
                return true;
            if (scheme == 2)
                return false;
        }
    }
    return QPalette().color(QPalette::Window).lightnessF() < 0.5;
}

// Both themes are built once, on the first call, and live until the program ends, so callers may
// keep the reference. Only System asks the desktop, and it does so on every call, so the result
// can differ from one call to the next.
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
    // Stored before the application is touched, because setPalette and setStyleSheet send change
    // events to widgets, and a handler that reads activeTheme must already find the new theme.
    s_active = theme;
    // Without a QApplication the cast gives null and only the stored theme changes.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        app->setPalette(theme.palette());
        app->setStyleSheet(theme.styleSheet());
    }
}

// Refers to the one shared object that applyTheme overwrites, so a kept reference shows the new
// theme after a switch. Copy it to hold on to the old colours.
const AppTheme &activeTheme()
{
    return s_active;
}

// The fallbacks matter for a scheme filled in by hand, where an unset QColor is invalid.
// ColorScheme::fromSeed sets each role used here, so its schemes take the first choice.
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
    // In the light theme, an overlay whose palette has a window lightness of 0.07 gives dark =
    // true while the active brightness is Light, so the dark theme is returned.
    const bool dark = w->palette().color(QPalette::Window).lightnessF() < 0.5;
    if ((active.scheme.brightness == Brightness::Dark) == dark)
        return active;
    // Names a definite mode, never System, so this lookup makes no D-Bus call and is cheap enough
    // for painting.
    return themeFor(dark ? ThemeMode::Dark : ThemeMode::Light);
}

// Looks at the top-level window's palette instead of the widget's own. A null w is passed on as
// null, which themeAt answers with the active theme.
const AppTheme &windowThemeOf(const QWidget *w)
{
    return themeAt(w ? w->window() : nullptr);
}

// Judges by the widget's own palette, not its window's, so text in a dark overlay gets light
// colours even when the window is light.
AppColors AppColors::of(const QWidget *widget)
{
    return fromScheme(themeAt(widget).scheme);
}

}  // namespace velmora
