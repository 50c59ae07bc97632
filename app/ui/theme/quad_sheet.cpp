// The multi-view: tiles on black in both themes, and its channel pickers on the theme's surface.
#include "ui/theme/family_sheets.h"

#include "ui/theme/quad_tokens.h"
#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

// Gives the multi-view its colours: two fixed ones as QColor and the rest as a style sheet. The
// tiles, the page and its bars use black, white and the accent, while the channel pickers take
// their surfaces and text from the theme's scheme. The colour returned here also goes into the
// sheet as {sound}, behind the health badge whose tone is audio, so painted and styled marks
// agree. Tiles, badges and slots show their state through properties such as active, tone and
// current, and must be polished again when one changes.
QColor quadSoundColor()
{
    return QColor::fromRgba(0xFFFFB088);
}

// Lets 28 % of what lies beneath show through. The sheet does not use it: the {shade} of the bars
// is a separate value, 0.75.
QColor quadFailureShade()
{
    return withOpacity(QColor(Qt::black), 0.72);
}

// Uses fill and not fillWithTheme, so each name in braces must be in the list at the end of this
// call, the shared sizes included.
QString quadStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const QColor white(Qt::white);
    const ColorScheme &s = theme.scheme;
    // A copy, so that setting the opacity leaves the theme's accent as it is. This tint replaces
    // the {low} background of the current slot's card and does not lie over it, so 86 % of what is
    // behind the card shows through.
    QColor tint = theme.accent;
    tint.setAlphaF(0.14);
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // The active tile's frame is 2 px wide, the same as quadTileInset, which keeps the video
    // inside the widest frame; a thicker frame needs a larger inset. The chrome repeats the tile's
    // radius at its two bottom corners, or its shade would fill them out square. A health badge
    // starts grey with black text, which is what a tone without a rule gets, and only failed turns
    // the text white. The chips' hover and focus rules come after :checked with equal weight, so a
    // checked chip shows the lighter tint while it has either. {numberRadius} gives a circle for a
    // box {space6} wide and high.
    return fill(QStringLiteral(
                    "#quadTile { background: {black}; border: 1px solid {faint}; border-radius: {rCard}; }\n"
                    "#quadTile[active=\"true\"] { border: 2px solid {accent}; }\n"
                    "#quadTileChrome QLabel, #quadTileFailure QLabel { color: {white}; background: transparent; }\n"
                    "#quadQueued { color: {dim}; background: transparent; font-size: {caption}; }\n"
                    "#quadTileChrome { background: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 {shade},"
                    " stop:1 {clear}); border-bottom-left-radius: {rCard}; border-bottom-right-radius: {rCard}; }\n"
                    "#quadTileName { font-size: {caption}; font-weight: 600; }\n"
                    "#quadTileName[large=\"true\"] { font-size: {heading}; }\n"
                    "#quadTileGroup { color: {dim}; font-size: {caption}; }\n"
                    "#quadTileError { color: {white}; }\n"
                    "#quadTileRetry, #quadSlotButton { color: {white}; background: {faint}; border: none;"
                    " border-radius: {rPill}; padding: {s2} {s4}; }\n"
                    "#quadTileRetry:hover, #quadTileRetry:focus, #quadSlotButton:hover, #quadSlotButton:focus"
                    " { background: {accentTint}; }\n"
                    "#quadHealth { border-radius: {s1}; padding: 2px {s2}; font-size: {minor}; font-weight: 700;"
                    " color: {black}; background: {grey}; }\n"
                    "#quadHealth[tone=\"failed\"] { background: {red}; color: {white}; }\n"
                    "#quadHealth[tone=\"buffering\"] { background: {amber}; }\n"
                    "#quadHealth[tone=\"audio\"] { background: {sound}; }\n"
                    // The page and its bars, dark in both themes like the player.
                    "#quadViewScreen, #quadEmpty { background: {black}; }\n"
                    "#quadEmpty QLabel { color: {white}; background: transparent; }\n"
                    "#quadTopBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 {shade}, stop:1 {clear}); }\n"
                    "#quadBottomBar { background: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 {shade}, stop:1 {clear}); }\n"
                    "#quadTopBar QLabel { color: {white}; background: transparent; }\n"
                    "#quadTitle { font-size: {heading}; font-weight: 700; }\n"
                    "#quadAudio { color: {dim}; font-size: {caption}; }\n"
                    "#quadChipStrip, #quadChipRow { background: transparent; }\n"
                    "#quadChip, #quadReplace, #quadAddStream { color: {white}; background: {faint}; border: none;"
                    " border-radius: {rPill}; padding: {s2} {s4}; }\n"
                    "#quadChip:checked { background: {accent}; }\n"
                    "#quadChip:hover, #quadReplace:hover, #quadChip:focus, #quadReplace:focus, #quadAddStream:focus"
                    " { background: {accentTint}; }\n"
                    "#quadAddStream:disabled { color: {dim}; }\n"
                    // The pickers.
                    "#quadSlotCard { background: {low}; border: 1px solid {border}; border-radius: {rCard}; }\n"
                    "#quadSlotCard:focus { border-color: {accent}; }\n"
                    "#quadSlotCard[current=\"true\"] { background: {tint}; border: 2px solid {accent}; }\n"
                    "#quadSlotCard QLabel { background: transparent; }\n"
                    "#quadSlotNumber { border: 1px solid {border}; border-radius: {numberRadius}; color: {onSurface};"
                    " font-size: {caption}; font-weight: 700; }\n"
                    "#quadSlotNumber[current=\"true\"] { background: {accent}; border-color: {accent}; color: {onPrimary}; }\n"
                    "#quadSlotName { color: {onSurface}; font-size: {caption}; }\n"
                    "#quadSlotName[current=\"true\"] { font-weight: 700; }\n"
                    "#quadSlotRemove { border: none; color: {secondary}; }\n"
                    "#quadSlotStrip, #quadSlotRow { background: transparent; }\n"
                    "#quadPickerList, #channelPickerList { background: transparent; border: none; }\n"),
                {{"black", css(QColor(Qt::black))},
                 {"white", css(white)},
                 {"dim", css(withOpacity(white, 0.7))},
                 {"faint", css(withOpacity(white, 0.18))},
                 {"shade", css(withOpacity(QColor(Qt::black), 0.75))},
                 {"clear", css(withOpacity(QColor(Qt::black), 0.0))},
                 {"accent", css(theme.accent)},
                 {"accentTint", css(withOpacity(theme.accent, 0.35))},
                 {"tint", css(tint)},
                 {"sound", css(quadSoundColor())},
                 {"red", css(QColor(0xD3, 0x2F, 0x2F))},
                 {"amber", css(QColor(0xFF, 0xB3, 0x00))},
                 {"grey", css(QColor(0xBD, 0xBD, 0xBD))},
                 {"low", css(s.surfaceContainerLow)},
                 {"border", css(AppColors::fromScheme(s).subtleBorder)},
                 {"secondary", css(AppColors::fromScheme(s).secondaryText)},
                 {"onSurface", css(s.onSurface)},
                 {"onPrimary", css(s.onPrimary)},
                 {"numberRadius", px(roundRadius(space6))},
                 {"minor", px(textMinor)},
                 {"caption", px(textCaption)},
                 {"heading", px(textHeading)},
                 {"s1", px(space1)},
                 {"s2", px(space2)},
                 {"s4", px(space4)},
                 {"rCard", px(radiusCard)},
                 {"rPill", px(pillRadius(space2))}});
}

}  // namespace velmora
