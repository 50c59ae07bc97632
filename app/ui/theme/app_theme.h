#pragma once

// The dark and light themes built from the accent colour, applied as a QPalette plus one application
// style sheet, and the six named colours screens take their text, border and surface colours from.
// Widgets are styled by object name or by a property the sheet matches (ui/theme/text_role.h), or paint
// from activeTheme() at paint time, so applying another theme restyles every open page.

#include "ui/theme/color_scheme.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

namespace velmora {

inline constexpr QRgb kAccentColor = 0xFFFF6A4A;
// The television hub's own accent: focus rings, progress, the current slide's bar and its brand word.
inline constexpr QRgb kTvAccentColor = 0xFFFF9B6A;

enum class ThemeMode { System, Light, Dark };  // stored by name: "system", "light", "dark"

[[nodiscard]] ThemeMode themeModeFromText(const QString &text);
[[nodiscard]] QString themeModeText(ThemeMode mode);

struct AppTheme
{
    ColorScheme scheme;
    QColor pageBackground;
    QColor focusColor;  // the glow around a focused tile
    QColor selectedTile;
    QColor accent = QColor::fromRgba(kAccentColor);  // the focus ring, a page's hero glyph
    QColor loadingBackdrop;  // the box "/" shows while the television mode loads
    // Cards that ask for the user's attention (an expired sign-in): a container of the accent's hue.
    QColor attentionSurface;
    QColor onAttentionSurface;
    QColor catchupBorder;  // a past programme that can be replayed
    // Windows over a page (dialogs): a step above the page in both themes, edged with the divider colour.
    QColor raisedSurface;
    QColor raisedBorder;
    QColor scrollThumb;
    QColor scrollThumbHover;

    [[nodiscard]] QPalette palette() const;
    [[nodiscard]] QString styleSheet() const;
};

[[nodiscard]] AppTheme darkTheme();
[[nodiscard]] AppTheme lightTheme();

// What "follow the system" means here: the desktop portal's colour-scheme setting when a portal answers
// over D-Bus, else the lightness of the platform's default window colour.
[[nodiscard]] bool systemPrefersDark();
[[nodiscard]] const AppTheme &themeFor(ThemeMode mode);

// Makes a theme the application's: palette, style sheet, and the scheme AppColors reads.
void applyTheme(const AppTheme &theme);
[[nodiscard]] const AppTheme &activeTheme();
// The theme in force where w is drawn: the active one, or the other brightness's for a region that carries
// a palette of its own (the player's dark overlays in the light theme). Null w: the active theme.
[[nodiscard]] const AppTheme &themeAt(const QWidget *w);
// The theme of the window w is shown in, for what paints on the theme's own surfaces (list rows, cards, a
// sheet over the player). A view with a style-sheet background (a transparent list) keeps a palette that
// reads as dark whatever the theme, so its own palette does not tell.
[[nodiscard]] const AppTheme &windowThemeOf(const QWidget *w);

struct AppColors
{
    QColor primaryText;
    QColor secondaryText;
    QColor tertiaryText;
    QColor disabledText;
    QColor subtleBorder;
    QColor subtleSurface;

    [[nodiscard]] static AppColors fromScheme(const ColorScheme &scheme);
    // The colours of the theme in force where the widget is shown.
    [[nodiscard]] static AppColors of(const QWidget *widget = nullptr);
};

}  // namespace velmora
