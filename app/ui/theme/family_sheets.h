#pragma once

// The rules each screen family adds to the application's one style sheet, one file each, all built from the
// active theme's scheme and tokens. A new family adds its builder here and to AppTheme::styleSheet.

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QString>

namespace velmora {

// Sheets, dialogs, form errors, state views.
[[nodiscard]] QString kitStyleSheet(const AppTheme &theme);
// Qt's stock controls where no screen names them: dialogs, tool buttons, combo boxes.
[[nodiscard]] QString controlsStyleSheet(const AppTheme &theme);
// Every scroll bar, in every screen.
[[nodiscard]] QString scrollBarStyleSheet(const AppTheme &theme);
// The live home and the track overrides list.
[[nodiscard]] QString liveStyleSheet(const AppTheme &theme);
// The full player: video on black whatever the theme.
[[nodiscard]] QString playerStyleSheet(const AppTheme &theme);
// What the player draws over the video: white, in both themes.
[[nodiscard]] QColor playerForeground();
// The unfilled part of a ring or line drawn over the player's picture.
[[nodiscard]] QColor playerTrack();
// The multi-view's tiles and channel pickers.
[[nodiscard]] QString quadStyleSheet(const AppTheme &theme);
// The active tile's speaker and "AUDIO" label.
[[nodiscard]] QColor quadSoundColor();
// What darkens a failed tile.
[[nodiscard]] QColor quadFailureShade();
// The programme guide: toolbar, chips, programme sheet.
[[nodiscard]] QString guideStyleSheet(const AppTheme &theme);
// Adding and managing sources, sign-in and onboarding.
[[nodiscard]] QString sourcesStyleSheet(const AppTheme &theme);
// The home hub and the library pages.
[[nodiscard]] QString libraryStyleSheet(const AppTheme &theme);
// The home hub's hero carousel, rails and AI texts.
[[nodiscard]] QString hubSectionsStyleSheet(const AppTheme &theme);
// The films and series pages' frame: search field, source selector, filter bar, rail headers, cast and genres.
[[nodiscard]] QString libraryPagesStyleSheet(const AppTheme &theme);
// The film and series pages: header, facts, buttons, extras and episode rows.
[[nodiscard]] QString detailStyleSheet(const AppTheme &theme);
// The hub's cards and chip: one colour pair per tone, shared by the sheet's rules and the icons drawn
// beside their text.
enum class HubTone { error, warning, neutral, info };
struct TonePair
{
    QColor background;
    QColor foreground;
};
[[nodiscard]] TonePair hubTone(const AppTheme &theme, HubTone tone);
// The search page, the command palette and the history page.
[[nodiscard]] QString searchStyleSheet(const AppTheme &theme);
// The channel line-up wizard.
[[nodiscard]] QString wizardStyleSheet(const AppTheme &theme);
// Signing devices in and out: the phone sign-in, the approval dialog, the devices list.
[[nodiscard]] QString accountStyleSheet(const AppTheme &theme);
// The pairing QR card: white with black ink in both themes, so every camera reads it.
[[nodiscard]] TonePair qrCardColours();
// The settings page.
[[nodiscard]] QString settingsStyleSheet(const AppTheme &theme);
// Profiles, the profile editor and the data export.
[[nodiscard]] QString profilesStyleSheet(const AppTheme &theme);
// The television hub: near-black with its own accent whatever the theme.
[[nodiscard]] QString tvStyleSheet(const AppTheme &theme);

}  // namespace velmora
