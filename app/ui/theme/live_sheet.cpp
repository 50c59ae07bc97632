// Live TV home and the track overrides list.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

// Builds the rules for the live home's navigation, categories, chips, rows and banner, and for the
// track overrides list. It calls fill without the theme, so the list at the end must define every
// placeholder in the text, shared names such as {accent} and {s2} included; a rule that uses a new
// name needs an entry there too. The returned string holds the colours of the theme passed in and
// has to be built again when that theme changes.
QString liveStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const ColorScheme &s = theme.scheme;
    // Derived from the scheme: the subtle border for dividers and list lines, and the secondary,
    // tertiary and disabled text colours.
    const AppColors text = AppColors::fromScheme(s);
    // QColor is a value, so this is a copy and lowering its alpha leaves the scheme's primary as
    // it was. At 0.18, about 46 of 255, it backs the override avatar, whose glyph is drawn in the
    // full primary.
    QColor tint = s.primary;
    tint.setAlphaF(0.18);
    // The divider rule is written for a horizontal line, one pixel high. Frame shape 5 is
    // QFrame::VLine, so the next rule limits the width instead and lifts the height limit with
    // 16777215, Qt's largest widget size. Disabled category rows are drawn as separators: no
    // padding, one pixel high, filled with the border colour. Navigation entries keep a
    // transparent 2px border so focus only recolours it, and :disabled follows :checked so its
    // text colour wins. The empty menu-indicator image removes the arrow Qt draws on a button with
    // a menu. pillRadius takes space1, the chip's vertical padding, so change both together.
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
                    "#homeNavEntry, #homeBarAction { background: transparent; border: 2px solid transparent;"
                    " color: {secondary}; padding: {s2}; border-radius: {rMedium}; }\n"
                    "#homeNavEntry:focus, #homeBarAction:focus { border-color: {accent}; }\n"
                    "#homeBarAction { font-size: {icon}; }\n"
                    "#homeNavEntry:hover, #homeBarAction:hover { background: {high}; }\n"
                    "#homeNavEntry:checked { color: {accent}; font-weight: 700; }\n"
                    "#homeNavEntry:disabled { color: {disabled}; }\n"
                    "#homeChip { background: {high}; color: {onSurface}; border-radius: {rChip};"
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
                    "#overrideAvatar { background: {tint}; color: {primary}; border-radius: {avatarRadius}; font-size: {icon}; }\n"
                    "#overrideMore { background: transparent; border: none; color: {secondary}; font-size: {icon}; }\n"
                    "#overrideMore::menu-indicator { image: none; }\n"
                    "#overrideMore:focus { color: {accent}; border: 2px solid {accent}; border-radius: {rMedium}; }\n"),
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
                 {"avatarRadius", QString::number(roundRadius(rowAvatar)) + QStringLiteral("px")},
                 {"caption", QString::number(textCaption) + QStringLiteral("px")},
                 {"icon", QString::number(textIcon) + QStringLiteral("px")},
                 {"s1", QString::number(space1) + QStringLiteral("px")},
                 {"s2", QString::number(space2) + QStringLiteral("px")},
                 {"s3", QString::number(space3) + QStringLiteral("px")},
                 {"rMedium", QString::number(radiusMedium) + QStringLiteral("px")},
                 {"rCard", QString::number(radiusCard) + QStringLiteral("px")},
                 {"rChip", QString::number(pillRadius(space1, 1)) + QStringLiteral("px")}});
}

}  // namespace velmora
