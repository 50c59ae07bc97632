// The library hub's hero, rails and AI texts.
#include "ui/theme/family_sheets.h"

#include "ui/theme/hub_look.h"
#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

// Builds the rules for the hero, the rails and the AI texts, mixing three sources of colour. Text
// and buttons over the hero picture use literal white and black, which stay the same in both
// themes; rail titles and cards follow the scheme; badges and the play button use the fixed
// kAccentColor as {seed}, separate from the theme's own {accent}. Names missing from the list at
// the end are left to fillWithTheme.
QString hubSectionsStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // Rail titles and AI texts take their colours from here, since they sit on the page and not on
    // a picture.
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const ColorScheme &s = theme.scheme;
    // The play and details buttons carry a 2px border at rest, so focus only recolours it and
    // their size stays put. pillRadius(6, 2) repeats their 6px vertical padding and 2px border;
    // change those together, because Qt squares the corners once a radius passes half the height.
    // lighter(110) raises brightness by a tenth, 200 to 220 for instance. An unset
    // surfaceContainerHigh is an invalid QColor, so the card falls back to surface.
    return fillWithTheme(
        theme,
        QStringLiteral(
            "#hubSections, #hubRail, #hubRailSkeleton { background: transparent; }\n"
            "#hubRailList { background: transparent; }\n"
            "#hubRailTitle { font-size: {title}; font-weight: 600; color: {primaryText}; }\n"
            "QPushButton#hubSeeAll { border: none; background: transparent; color: {seed}; font-size: {body};"
            " font-weight: 600; padding: 2px {s2}; border-radius: {rSmall}; }\n"
            "QPushButton#hubSeeAll:hover { background: {hover}; }\n"
            "QPushButton#hubSeeAll:focus { border: 2px solid {accent}; }\n"
            "#heroBadge { color: {seed}; font-size: {caption}; font-weight: 700; letter-spacing: 2px; }\n"
            "#heroTitle { color: white; font-size: {heroTitle}; font-weight: 700; }\n"
            "#heroMeta, #heroRemaining { color: rgba(255, 255, 255, 0.78); font-size: {body}; }\n"
            "QPushButton#heroPlay { background: {seed}; color: white; border: 2px solid {seed};"
            " border-radius: {rPill}; padding: 6px {s4}; font-size: {body}; font-weight: 600; }\n"
            "QPushButton#heroPlay:hover { background: {seedHover}; }\n"
            "QPushButton#heroDetails { background: rgba(0, 0, 0, 0.25); color: white;"
            " border: 2px solid rgba(255, 255, 255, 0.7); border-radius: {rPill}; padding: 6px {s4};"
            " font-size: {body}; font-weight: 600; }\n"
            "QPushButton#heroDetails:hover { background: rgba(255, 255, 255, 0.14); }\n"
            "QPushButton#heroPlay:focus, QPushButton#heroDetails:focus { border: 2px solid white; }\n"
            "#aiTonightCard { background: {card}; border-radius: {rCard}; }\n"
            "#aiTonightGlyph { background: {tint}; border-radius: {rMedium}; }\n"
            "#aiTonightLabel { color: {accent}; font-size: {caption}; font-weight: 700; letter-spacing: 1px; }\n"
            "#aiTonightText { color: {primaryText}; font-size: {body}; }\n"
            "#aiBlurbText { color: {secondaryText}; font-size: {label}; }\n"),
        {{"primaryText", css(colors.primaryText)},
         {"secondaryText", css(colors.secondaryText)},
         {"seed", css(QColor::fromRgba(kAccentColor))},
         {"seedHover", css(QColor::fromRgba(kAccentColor).lighter(110))},
         {"card", css(s.surfaceContainerHigh.isValid() ? s.surfaceContainerHigh : s.surface)},
         {"tint", css(withOpacity(QColor::fromRgba(kAccentColor), hub_look::sparkleTint))},
         {"title", px(textTitle)},
         {"label", px(textLabel)},
         {"heroTitle", px(hub_look::heroTitle)},
         {"s4", px(space4)},
         {"rCard", px(radiusCard)},
         {"rPill", px(pillRadius(6, 2))}});
}

}  // namespace velmora
