// The film and series pages.
#include "ui/theme/family_sheets.h"

#include "ui/theme/detail_tokens.h"
#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

// Styles the film and series pages. The table below holds only part of the names the rules use;
// others, such as {accent}, {hover}, {body} and {outlineVariant}, are left to fillWithTheme, which
// is given the theme for that. A name that neither supplies would have no value.
QString detailStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // Derived from the theme argument, so the sheet does not depend on which theme is active.
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    // Text over the artwork uses detailOnArtwork, opaque white, or the same white at 0.82 opacity
    // for facts and overview, so it does not change with the theme; the rest follows the scheme.
    // The order of the chip rules matters: :checked and :focus are equally specific, so :focus has
    // to come last for a selected chip to show the accent ring instead of the container-coloured
    // border. The same holds for the restart and download buttons, whose :focus rule follows
    // :hover. The page containers are transparent so that what lies behind them shows through.
    return fillWithTheme(
        theme,
        QStringLiteral(
            "#movieDetailScreen, #seriesDetailScreen, #detailScroll, #detailPage, #detailTop, #extrasScroll,"
            " #extrasStrip, #seasonChips, #episodeList { background: transparent; }\n"
            "#detailTitle { font-size: {display}; font-weight: 700; color: {primaryText}; }\n"
            "#detailBarTitle { font-size: {heading}; font-weight: 600; color: {onArtwork}; }\n"
            "#detailTagline { font-style: italic; color: {secondaryText}; }\n"
            "#detailFacts, #detailRemaining { color: {secondaryText}; font-size: {body}; }\n"
            "#detailOverview { font-size: {body}; color: {primaryText}; }\n"
            "QPushButton#detailRestart, QPushButton#detailDownload { border: 1px solid {outlineVariant};"
            " border-radius: {pill}; }\n"
            "QPushButton#detailRestart:hover, QPushButton#detailDownload:hover { background: {hover}; }\n"
            "QPushButton#detailRestart:focus, QPushButton#detailDownload:focus { border: 2px solid {accent}; }\n"
            "QPushButton#detailDownload[accent=\"true\"] { color: {accent}; }\n"
            "#seriesTitle { font-size: {title}; font-weight: 700; color: {onArtwork}; }\n"
            "#seriesFacts, #seriesOverview { color: {onArtworkSoft}; font-size: {body}; }\n"
            "#unwatchedBadge { color: {accent}; font-weight: 700; font-size: {caption}; }\n"
            "QPushButton#seasonChip { border: 1px solid {outlineVariant}; border-radius: {rChip}; padding: 4px {s3};"
            " font-size: {caption}; background: transparent; color: {primaryText}; }\n"
            "QPushButton#seasonChip:hover { background: {hover}; }\n"
            "QPushButton#seasonChip:checked { background: {primaryContainer}; color: {onPrimaryContainer};"
            " border-color: {primaryContainer}; }\n"
            "QPushButton#seasonChip:focus { border: 2px solid {accent}; }\n"
            "#episodeDivider { background: {outlineVariant}; }\n"
            "#episodeTitle { font-size: {body}; font-weight: 600; color: {primaryText}; }\n"
            "#episodePlot { font-size: {caption}; color: {tertiaryText}; }\n"
            "#detailEmpty { color: {tertiaryText}; }\n"),
        {{"primaryText", css(colors.primaryText)},
         {"secondaryText", css(colors.secondaryText)},
         {"onArtwork", css(QColor::fromRgba(detailOnArtwork))},
         {"onArtworkSoft", css(withOpacity(QColor::fromRgba(detailOnArtwork), 0.82))},
         {"display", px(textDisplay)},
         {"title", px(textTitle)},
         {"heading", px(textHeading)},
         {"rChip", px(pillRadius(space1, 1))},
         {"pill", px(pillRadius(space2 - 2, 1))}});
}

}  // namespace velmora
