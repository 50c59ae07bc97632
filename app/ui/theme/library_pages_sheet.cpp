// The films and series pages and the shared views of their detail pages.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

// Builds the rules for the films and series pages and for the cast and genre views.
// libraryStyleSheet appends this text to its own, so these rules come later and win any tie with
// the hub's. Eight names are set here from the scheme and tokens, and the others, such as {field}
// and {accent}, are left to fillWithTheme. The rail header's "tappable" property decides whether
// its title turns to the accent under the pointer.
QString libraryPagesStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const ColorScheme &s = theme.scheme;
    // Shared by the dropdown's popup and the genre pill. A scheme without surfaceContainerHigh
    // holds an invalid QColor, and surface then stands in.
    const QColor high = s.surfaceContainerHigh.isValid() ? s.surfaceContainerHigh : s.surface;
    // The dropdown is transparent, but its popup list gets a fill of its own because it opens over
    // other content. For the chips, :checked follows :hover to keep the chosen fill under the
    // pointer, and :focus comes last, changing only the border colour so the chip keeps its size.
    // {rChip} is local to this call: it is smaller than the value of the same name in
    // libraryStyleSheet, so the two are not interchangeable. {tiny} is tied to textMinor and stays
    // one pixel below it.
    return fillWithTheme(
        theme,
        QStringLiteral(
            "#moviesScreen, #libraryBody, #libraryScroll, #librarySections { background: transparent; }\n"
            "QListView#tonightList, QListView#offlineList { background: transparent; border: none; }\n"
            "#librarySearch { border: 1px solid {outlineVariant}; border-radius: {rMedium}; padding: 4px {s2};"
            " background: {field}; font-size: {body}; }\n"
            "#librarySearch:focus { border-color: {accent}; }\n"
            "#libraryCount, #libraryEmpty, #libraryGridEmpty { color: {tertiaryText}; }\n"
            "#libraryDivider { background: {outlineVariant}; }\n"
            "#railHeaderTitle { font-size: {heading}; font-weight: 700; color: {primaryText}; }\n"
            "#railHeader[tappable=\"true\"]:hover #railHeaderTitle { color: {accent}; }\n"
            "QComboBox#libraryDropdown { border: 1px solid {subtleBorder}; border-radius: {rSmall};"
            " padding: 3px {s2}; font-size: {caption}; color: {primaryText}; background: transparent; }\n"
            "QComboBox#libraryDropdown QAbstractItemView { background: {menu}; color: {primaryText};"
            " font-size: {caption}; }\n"
            "QPushButton#libraryChip, QPushButton#libraryShuffle { border: 1px solid {outlineVariant};"
            " border-radius: {rChip}; padding: 4px {s3}; font-size: {caption}; background: transparent;"
            " color: {primaryText}; }\n"
            "QPushButton#libraryChip:hover, QPushButton#libraryShuffle:hover { background: {hover}; }\n"
            "QPushButton#libraryChip:checked { background: {primaryContainer}; color: {onPrimaryContainer};"
            " border-color: {primaryContainer}; }\n"
            "QPushButton#libraryChip:focus, QPushButton#libraryShuffle:focus { border-color: {accent}; }\n"
            "QPushButton#sourceEntry { border: none; border-radius: {rMedium}; padding: 6px {s3}; text-align: left;"
            " font-size: {body}; background: transparent; color: {primaryText}; }\n"
            "QPushButton#sourceEntry:hover { background: {hover}; }\n"
            "QPushButton#sourceEntry:checked { background: {primaryContainer}; color: {onPrimaryContainer}; }\n"
            "QPushButton#sourceEntry:focus { border: 2px solid {accent}; }\n"
            "#castHeading { font-size: {body}; font-weight: 700; }\n"
            "#castName { font-size: {minor}; }\n"
            "#castRole { font-size: {tiny}; color: {tertiaryText}; }\n"
            "#genrePill { font-size: {minor}; color: {pillText}; background: {pill}; border-radius: 10px;"
            " padding: 3px {s2}; }\n"),
        {{"primaryText", css(colors.primaryText)},
         {"subtleBorder", css(colors.subtleBorder)},
         {"menu", css(high)},
         {"pill", css(high)},
         {"pillText", css(withOpacity(s.onSurface, 0.78))},
         {"heading", px(textHeading)},
         {"minor", px(textMinor)},
         {"tiny", px(textMinor - 1)},
         // Under half the chips' height: Qt draws square corners once a radius passes half the height, and
         // these chips are a little lower than a status pill.
         {"rChip", px((chipHeight - space1) / 2)}});
}

}  // namespace velmora
