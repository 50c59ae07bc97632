// The search page, the command palette and the history page.
#include "ui/theme/family_sheets.h"

#include "ui/theme/library_tokens.h"
#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

// Styles the search page with its chips, the command palette and the history list in one sheet.
// The palette is built in layers: #paletteDialog paints a see-through black over what is behind
// it, and #palettePanel lies on that as a solid rounded card, with a field and a list that have no
// background of their own. Names missing from the list at the end, such as {hover} and
// {primaryContainer}, are left to fillWithTheme.
QString searchStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // The checked and selected rules follow the hover rules with equal weight, so a chosen chip or
    // row keeps its colours under the pointer. The chips have no vertical padding, so their height
    // has to be set to chipHeight elsewhere: {rChip} is half of it, and on a lower chip Qt would
    // drop the rounding. An odd height is harmless, as 33 would give 16, and twice 16 still fits.
    return fillWithTheme(theme, QStringLiteral(
                             "#searchResults, #historyList, #paletteList { background: transparent; }\n"
                             "#searchField { font-size: {heading}; padding: {s2} {s3}; }\n"
                             "#searchChip, #searchSmartChip { background: transparent; color: {onSurface};"
                             " border: 1px solid {outlineVariant}; border-radius: {rChip}; padding: 0 {s3};"
                             " font-size: {caption}; font-weight: 600; }\n"
                             "#searchChip:hover, #searchSmartChip:hover { background: {hover}; }\n"
                             "#searchChip:checked, #searchSmartChip:checked { background: {primaryContainer};"
                             " color: {onPrimaryContainer}; border-color: {accent}; }\n"
                             "#searchChip:focus, #searchSmartChip:focus { border: 2px solid {accent}; }\n"
                             "#searchSectionHeading { font-size: {caption}; font-weight: 600; letter-spacing: 1px; }\n"
                             "#palettePanel { background: {panel}; border-radius: {rCard}; }\n"
                             "#paletteField { background: transparent; border: none; font-size: {heading};"
                             " padding: {s3} {s4}; }\n"
                             "#paletteDivider { background: {outlineVariant}; }\n"
                             "#paletteList::item { padding: {s1} {s3}; border-radius: {rMedium}; }\n"
                             "#paletteList::item:hover { background: {hover}; }\n"
                             "#paletteList::item:selected { background: {primaryContainer}; color: {onPrimaryContainer}; }\n"
                             "#paletteList::item:disabled { color: {tertiaryText}; font-size: {caption};"
                             " font-weight: 600; }\n"
                             "#paletteFooter QLabel { font-size: {minor}; }\n"
                             "#historyError { color: {error}; }\n"
                             "#paletteDialog { background: {scrim}; }\n"),
                         {{"panel", css(theme.scheme.surfaceContainerHigh)},
                          {"scrim", css(withOpacity(QColor(Qt::black), paletteScrimOpacity))},
                          {"error", css(theme.scheme.error)},
                          {"heading", px(textHeading)},
                          {"minor", px(textMinor)},
                          {"s1", px(space1)},
                          {"s4", px(space4)},
                          {"rCard", px(radiusCard)},
                          {"rChip", px(chipHeight / 2)}});
}

}  // namespace velmora
