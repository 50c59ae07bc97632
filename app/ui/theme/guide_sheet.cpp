// The programme guide: toolbar, chips, programme sheet.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

// Builds the guide's rules as one string by putting theme values into named placeholders. Ten
// names are worked out here from the scheme and tokens; the rest, such as {surface} or {hover},
// are left to fillWithTheme, which is handed the theme for that purpose. The result is a snapshot,
// so a theme change needs a new call. Widgets are matched by object name and by the dynamic
// properties "waiting" and "highlighted", so renaming either in a screen drops its styling without
// an error.
QString guideStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const ColorScheme &s = theme.scheme;
    // Supplies the softer text colours, which the scheme itself is not read for here; tertiaryText
    // also gives the pill's border, thinned to 0.35.
    const AppColors text = AppColors::fromScheme(s);
    // Qt style sheets need a unit on lengths, so 13 becomes "13px".
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // Rules of equal weight are settled by order: :checked follows :hover, so a checked chip keeps
    // its container fill under the pointer, and :focus comes last so its accent border replaces
    // the checked one. Qt reads property selectors when it polishes a widget, so changing
    // "highlighted" or "waiting" on a visible widget needs a repolish to show.
    return fillWithTheme(theme, QStringLiteral(
                    "#guideToolbar { background: {surface}; }\n"
                    "#guideChip { background: transparent; color: {onSurface}; border: 1px solid {outline};"
                    " border-radius: {rSmall}; padding: {s1} {s3}; }\n"
                    "#guideChip:hover { background: {hover}; }\n"
                    "#guideChip:checked { background: {primaryContainer}; color: {onPrimaryContainer};"
                    " border-color: {primaryContainer}; }\n"
                    "#guideChip:focus { border: 2px solid {accent}; }\n"
                    "#guideGroupPicker { background: transparent; color: {onSurface}; border: 1px solid {outlineVariant};"
                    " border-radius: {rSmall}; padding: {s1} {s2}; }\n"
                    "#guideGroupPicker:disabled { color: {disabledText}; }\n"
                    "#guideMessage { color: {secondaryText}; padding: {s6}; }\n"
                    "#programmeTitle { font-size: {title}; font-weight: 800; }\n"
                    "#programmeChannel { color: {secondaryText}; }\n"
                    "#programmeBlurb { color: {secondaryText}; font-size: 13px; }\n"
                    "#programmeBlurb[waiting=\"true\"] { color: {disabledText}; font-size: {caption}; }\n"
                    "QLabel#programmePill { color: {tertiaryText}; border: 1px solid {pillBorder};"
                    " border-radius: {rSmall}; padding: 2px {s2}; font-size: {caption}; }\n"
                    "QLabel#programmePill[highlighted=\"true\"] { color: {accent}; border-color: {accentBorder}; }\n"
                    "#programmeAvatar { background: {surfaceHigh}; color: {onSurface}; border-radius: {logoRadius};"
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
                {
                 {"surfaceHigh", css(s.surfaceContainerHigh)},
                 {"accentBorder", css(withOpacity(theme.accent, 0.35))},
                 {"pillBorder", css(withOpacity(text.tertiaryText, 0.35))},
                 {"secondaryText", css(text.secondaryText)},
                 {"disabledText", css(text.disabledText)},
                 {"title", px(textTitle)},
                 {"icon", px(textIcon)},
                 {"logoRadius", px(roundRadius(sheetLogo))},
                 {"s1", px(space1)},
                 {"s6", px(space6)}});
}

}  // namespace velmora
