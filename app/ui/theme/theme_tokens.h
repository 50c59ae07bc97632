#pragma once

// The sizes every screen takes its spacing, corners and text from. A screen names a token, never a number.

namespace velmora::tokens {

// A 4 px grid.
inline constexpr int space1 = 4;
inline constexpr int space2 = 8;
inline constexpr int space3 = 12;
inline constexpr int space4 = 16;
inline constexpr int space6 = 24;
inline constexpr int space8 = 32;

inline constexpr int radiusSmall = 6;   // fields, skeleton bars
inline constexpr int radiusMedium = 8;  // snack bars, posters
inline constexpr int radiusCard = 12;   // cards and tiles
inline constexpr int radiusPill = 18;   // buttons

// Text sizes in px.
inline constexpr int textBadge = 9;      // NOW / NEXT in a row
inline constexpr int textMinor = 11;      // the line under a caption
inline constexpr int textCaption = 12;
inline constexpr int textLabel = 13;      // a card's name
inline constexpr int textBody = 14;
inline constexpr int textHeading = 16;
inline constexpr int textTitle = 18;
inline constexpr int textIcon = 22;
inline constexpr int textDisplay = 24;
inline constexpr int textHeroIcon = 48;
inline constexpr int iconSize = 22;       // line icons in bars and cards
inline constexpr int iconSmall = 18;      // icons beside a card's text
inline constexpr int iconInField = 16;    // a glyph inside a text field

// Widths of content columns, forms and side panels.
inline constexpr int columnNarrow = 320;
inline constexpr int columnMessage = 360;
inline constexpr int formWidth = 420;      // sign-in forms
inline constexpr int columnWide = 560;     // wide forms, snack bars, the zap banner
inline constexpr int sidebarWidth = 280;   // the live home's source and category column
inline constexpr int pickerWidth = 180;    // a drop-down picker beside a search field

// Pictures. A round one's radius is half its size: roundRadius().
inline constexpr int channelLogo = 40;     // a channel's logo in a row or a card
inline constexpr int rowAvatar = 40;       // a round avatar at the start of a row
inline constexpr int barAvatar = 28;       // the profile button in a bar
inline constexpr int sheetLogo = 48;       // a channel's logo at the head of a sheet
inline constexpr int heroLogo = 88;        // a page's own logo above its form
inline constexpr int coverLogo = 128;      // the next channel's logo on the black while it opens
inline constexpr int statusDot = 10;       // a health dot beside a name
inline constexpr int progressLine = 3;     // a watched-part line under a card or a programme
inline constexpr int rowProgress = 2;      // the running programme's line in a channel row
[[nodiscard]] constexpr int roundRadius(int size)
{
    return size / 2;
}

// Tile pictures.
inline constexpr int profileTile = 120;

// Shared views: bottom sheets, dialogs, images.
inline constexpr int sheetRadius = 16;
inline constexpr int sheetHandleWidth = 36;
inline constexpr int sheetHandleHeight = 4;
inline constexpr int sheetHandleArea = 24;  // the strip that takes the drag
inline constexpr int sheetMaxWidth = 720;   // wider windows centre the sheet
inline constexpr double scrimOpacity = 0.5;
inline constexpr int dialogWidth = 400;
inline constexpr int scrollBarThickness = 10;  // every scroll bar's track
inline constexpr int scrollThumbInset = 2;     // the thumb's clearance inside the track
inline constexpr int imageFadeMs = 150;

// The live home's rows of channel cards.
inline constexpr int channelCardWidth = 168;
inline constexpr int channelCardStrip = 96;  // the strip a row of cards scrolls in

// Live TV over the player: the zap banner and the floating mini player.
inline constexpr int zapBannerTop = 76;
inline constexpr int zapBannerMaxWidth = columnWide;
inline constexpr int miniHeaderHeight = 34;
inline constexpr int miniFooterHeight = 36;
inline constexpr int miniIconButton = 26;
inline constexpr int miniTimeWidth = 42;

// The programme guide's grid.
inline constexpr int guideChannelColumn = 200;  // the channel cells' column
inline constexpr int guideRowHeight = 64;
inline constexpr int guideRulerHeight = 36;     // the time ruler above the rows
inline constexpr int guideBlockInset = space1;  // a programme block inside its row
inline constexpr int guideBlockGap = 2;         // between two programme blocks
inline constexpr int guideNowLead = 80;         // room left of the now line when the grid scrolls to it
inline constexpr int guideToolbarOneRow = 760;  // narrower windows stack the toolbar in two rows

inline constexpr int focusRingWidth = 2;
inline constexpr int focusGlow = 6;
// What a focused tile's glow takes outside the tile, with the ring grown 4 % on a poster.
inline constexpr int focusRoom = focusGlow + focusRingWidth + space1;
inline constexpr int focusAnimationMs = 140;

// The home hub.
inline constexpr int hubMaxWidth = 1180;      // the banners' column on wide windows
inline constexpr int thinBar = 4;             // a determinate progress line inside a card
inline constexpr int buttonSpinner = 18;      // a spinner standing in for a button's label
inline constexpr int pageSpinner = 36;        // a page's short wait
inline constexpr int chipHeight = 28;         // a status pill; its radius is half of it

// Signing devices in and out.
inline constexpr int columnPairing = 520;     // the phone sign-in's column
inline constexpr int qrSide = 240;            // the pairing QR code, quiet zone included
inline constexpr int qrMargin = 10;           // the white around it on its card
inline constexpr int dialogIcon = 40;         // the glyph above a dialog's title
inline constexpr int textPairCode = 28;       // the code on the QR card
inline constexpr int textDialogCode = 22;     // the code in the approval dialog
inline constexpr int codeLetterSpacing = 4;
inline constexpr int deviceIcon = 20;         // the platform glyph in a device row's circle
// The player's skip buttons, UP NEXT card and diagnostics panel, clear of its top and bottom bars.
inline constexpr int playerOverlayTop = 64;
inline constexpr int playerOverlayBottom = 120;
inline constexpr int upNextCardWidth = 340;
inline constexpr int upNextRing = 30;
inline constexpr int upNextRingLine = 3;
inline constexpr int diagnosticsWidth = 380;

// Profiles: the "Who's watching?" tiles and the profile editor.
inline constexpr int profileTileWidth = 152;
inline constexpr int profileTileHeight = 136;
inline constexpr int profileAvatarRadius = 28;
inline constexpr int profileEmoji = 44;
inline constexpr int profilePreviewRadius = 32;
inline constexpr int profilePreviewEmoji = 28;
inline constexpr int emojiChip = 40;
inline constexpr int emojiChipGlyph = 20;
inline constexpr int colorSwatch = 32;
inline constexpr int selectedRing = 3;     // the current profile's border, the chosen swatch's ring
inline constexpr int chosenChipBorder = 2;
inline constexpr double profileTintOpacity = 0.18;
inline constexpr double chosenChipOpacity = 0.25;
inline constexpr double previewOpacity = 0.7;

}  // namespace velmora::tokens
