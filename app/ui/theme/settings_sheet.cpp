// The settings page: its tab bar, tiles, headings, sliders, theme segments and the Plex link code.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

namespace {
// Builds the style sheet of the settings page, and of the tab bar on any page whose QTabWidget has
// pageTabs set to true. The constants here are sizes that only this sheet needs; the others come
// from the shared tokens, and the colours from the theme. This one sets the font size of
// #plexCode.
constexpr int kLinkCodeSize = 32;   // the code typed on the link page, read from across the room
// Width and height of the slider's handle. The height comes from the groove plus a negative margin
// on both sides: -(16 - 4) / 2 = -6, and 4 + 6 + 6 = 16. The difference to the groove must stay
// even: a handle of 15 would get a margin of -5 and be 14 high but 15 wide.
constexpr int kSliderHandle = 16;
// Half of it, 2, rounds the groove's ends, and the handle's margin is worked out from it too.
constexpr int kSliderGroove = 4;
}  // namespace

// The tiles react to two properties, pressable for the hover fill and tone for an error title; a
// change to either shows only after the widget is polished again.
QString settingsStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const ColorScheme &s = theme.scheme;
    const AppColors text = AppColors::fromScheme(s);
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // Tabs and tiles carry a transparent 2 px border from the start, so selection or focus only
    // colours it and the text does not move. Hover comes after :selected with equal weight, so the
    // chosen tab's text changes under the pointer while its accent line stays. The tab bar's tool
    // buttons, which scroll it when the tabs do not fit, get the page's solid colour because tabs
    // can run beneath them.
    return fillWithTheme(
        theme,
        // A page's own tabs (settings, add provider): flat, the accent under the chosen one.
        QStringLiteral(
            "QTabWidget[pageTabs=\"true\"]::pane { border: none; }\n"
            "QTabWidget[pageTabs=\"true\"] QTabBar { qproperty-drawBase: 0; }\n"
            "QTabWidget[pageTabs=\"true\"] QTabBar::tab { background: transparent; color: {secondaryText}; border: none;"
            " border-bottom: 2px solid transparent; padding: {s2} {s4}; font-size: {body}; }\n"
            "QTabWidget[pageTabs=\"true\"] QTabBar::tab:selected { color: {accent}; border-bottom: 2px solid {accent}; }\n"
            "QTabWidget[pageTabs=\"true\"] QTabBar::tab:hover { color: {onSurface}; }\n"
            "QTabWidget[pageTabs=\"true\"] QTabBar:focus { border: 1px dotted {outline}; }\n"
            "QTabWidget[pageTabs=\"true\"] QTabBar QToolButton { background: {page}; border: none; }\n"
            "#settingsList, #settingsListBody { background: transparent; }\n"
            "#settingsTile { border: 2px solid transparent; border-radius: {rMedium}; }\n"
            "#settingsTile[pressable=\"true\"]:hover { background: {hover}; }\n"
            "#settingsTile:focus { border-color: {accent}; }\n"
            "#settingsTileTitle { font-size: {body}; color: {onSurface}; }\n"
            "#settingsTileTitle[tone=\"error\"] { color: {error}; }\n"
            "#settingsChevron { color: {tertiaryText}; font-size: {title}; }\n"
            "#settingsTileIcon { color: {secondaryText}; font-size: {iconText}; min-width: {iconBox}; }\n"
            "#settingsAvatar { font-size: {iconText}; }\n"
            "#settingsHeading { color: {accent}; font-size: {caption}; font-weight: 600;"
            " padding: {s3} {s4} {s1} {s4}; }\n"
            "#settingsDivider { background: {outlineVariant}; }\n"
            "#settingsError { color: {error}; }\n"
            "#themeSegment { background: transparent; color: {onSurface}; border: 1px solid {outline};"
            " padding: {s1} {s3}; font-size: {heading}; border-radius: 0; }\n"
            "#themeSegment:checked { background: {primaryContainer}; color: {onPrimaryContainer}; }\n"
            "#themeSegment:focus { border: 2px solid {accent}; }\n"
            "#settingsSlider { background: transparent; border: none; }\n"
            "#settingsSlider::groove:horizontal { height: {groove}; background: {track}; border-radius: {grooveRadius}; }\n"
            "#settingsSlider::sub-page:horizontal { background: {accent}; border-radius: {grooveRadius}; }\n"
            "#settingsSlider::handle:horizontal { background: {accent}; width: {handle}; margin: {handleMargin} 0;"
            " border-radius: {handleRadius}; }\n"
            "#settingsSlider::handle:horizontal:focus { border: 2px solid {onSurface}; }\n"
            "#speedChoice { background: transparent; color: {onSurface}; border: 1px solid {outlineVariant};"
            " border-radius: {rSmall}; padding: {s1} {s2}; }\n"
            "#speedChoice:focus { border: 2px solid {accent}; }\n"
            "#aiCostNote { color: {tertiaryText}; font-size: {caption}; }\n"
            "#aiKeyLabel { color: {secondaryText}; font-size: {caption}; }\n"
            "#plexCode { color: {accent}; font-size: {code}; font-weight: 700; letter-spacing: {s2}; }\n"),
        {{"secondaryText", css(text.secondaryText)},
         {"page", css(theme.pageBackground)},
         {"error", css(s.error)},
         {"title", px(textTitle)},
         {"heading", px(textHeading)},
         {"iconText", px(textIcon)},
         {"iconBox", px(iconSize + space2)},
         {"s1", px(space1)},
         {"s4", px(space4)},
         {"groove", px(kSliderGroove)},
         {"grooveRadius", px(kSliderGroove / 2)},
         {"handle", px(kSliderHandle)},
         {"handleMargin", px(-(kSliderHandle - kSliderGroove) / 2)},
         {"handleRadius", px(kSliderHandle / 2)},
         {"code", px(kLinkCodeSize)}});
}

}  // namespace velmora
