// The channel line-up wizard.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"

namespace velmora {

// Takes all its names from fillWithTheme(): the empty list at the end means no name is overridden.
// A new placeholder must either be one of the shared names or be added to that list, or it stays
// in the sheet unreplaced.
QString wizardStyleSheet(const AppTheme &theme)
{
    // The order of the chip's state rules matters, as the later of two equally specific rules
    // wins. A checked chip under the pointer keeps {primaryContainer} because :checked follows
    // :hover, and a checked chip with focus shows the 2px accent border because :focus comes last.
    // The :checked rule changes only the border's colour and so keeps the base rule's 1px width.
    return fillWithTheme(theme, QStringLiteral(
                    "#LineupWizardScreen, #wizardScroll, #wizardScroll > QWidget > QWidget { background: {surface}; }\n"
                    "#wizardBar, #wizardButtons { background: {surface}; }\n"
                    "#wizardProgress { background: {track}; border: none; max-height: 4px; min-height: 4px; }\n"
                    "#wizardProgress::chunk { background: {accent}; }\n"
                    "#wizardCount { color: {accent}; }\n"
                    "#wizardTip { color: {tertiaryText}; font-size: {caption}; }\n"
                    "#wizardSwitch { color: {onSurface}; font-size: {body}; spacing: {s3}; }\n"
                    "QPushButton#wizardChip { background: transparent; color: {onSurface}; border: 1px solid {outline};"
                    " border-radius: {rSmall}; padding: {s2} {s3}; text-align: left; }\n"
                    "QPushButton#wizardChip:hover { background: {hover}; }\n"
                    "QPushButton#wizardChip:checked { background: {primaryContainer}; color: {onPrimaryContainer};"
                    " border-color: {primaryContainer}; }\n"
                    "QPushButton#wizardChip:focus { border: 2px solid {accent}; }\n"
                    "QPushButton#wizardTextButton { background: transparent; color: {accent}; border: none;"
                    " padding: {s2} {s3}; }\n"
                    "QPushButton#wizardTextButton:hover, QPushButton#wizardTextButton:focus { background: {hover}; }\n"
                    "#wizardQuery { background: {field}; color: {onSurface}; border: 1px solid {outlineVariant};"
                    " border-radius: {rSmall}; padding: {s2}; }\n"
                    "#wizardPick { background: {field}; border-radius: {rMedium}; }\n"
                    "#wizardPick QLabel#pickScore { color: {accent}; font-weight: 700; }\n"),
                {});
}

}  // namespace velmora
