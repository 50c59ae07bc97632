// The channel line-up wizard.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

QString wizardStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const ColorScheme &s = theme.scheme;
    const AppColors text = AppColors::fromScheme(s);
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    return fill(QStringLiteral(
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
                {{"surface", css(s.surface)},
                 {"onSurface", css(s.onSurface)},
                 {"outline", css(s.outline)},
                 {"outlineVariant", css(s.outlineVariant)},
                 {"field", css(s.surfaceContainer)},
                 {"hover", css(text.subtleSurface)},
                 {"primaryContainer", css(s.primaryContainer)},
                 {"onPrimaryContainer", css(s.onPrimaryContainer)},
                 {"accent", css(theme.accent)},
                 {"track", css(withOpacity(s.outline, 0.35))},
                 {"tertiaryText", css(text.tertiaryText)},
                 {"body", px(textBody)},
                 {"caption", px(textCaption)},
                 {"s2", px(space2)},
                 {"s3", px(space3)},
                 {"rSmall", px(radiusSmall)},
                 {"rMedium", px(radiusMedium)}});
}

}  // namespace velmora
