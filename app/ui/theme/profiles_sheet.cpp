// Profiles, the profile editor and the data export.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

// Builds the style sheet for the outlined and danger buttons, the profile editor's scroll area and
// the export rows. The button rules select by the properties tone and flat, not by page, so they
// reach any QPushButton with those values wherever the sheet applies. The template is filled from
// the short list at its end together with what fillWithTheme takes from the theme.
QString profilesStyleSheet(const AppTheme &theme)
{
    const ColorScheme &s = theme.scheme;
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // Names such as {outline}, {hover}, {field} and {s2} are not in the list below, so they have
    // to come from fillWithTheme.
    return fillWithTheme(theme, QStringLiteral(
                    "QPushButton[tone=\"outlined\"] { background: transparent; color: {primary}; border: 1px solid {outline};"
                    " padding: {s2} {s3}; }\n"
                    "QPushButton[tone=\"outlined\"]:hover { background: {hover}; }\n"
                    "QPushButton[tone=\"outlined\"]:focus { border: 2px solid {accent}; }\n"
                    "QPushButton[tone=\"outlined\"]:disabled { color: {disabled}; border-color: {outlineVariant}; }\n"
                    "QPushButton[flat=\"true\"][tone=\"danger\"] { color: {error}; }\n"
                    "#profileEditorScroll, #profileEditorContent { background: transparent; }\n"
                    "#exportKind { background: {field}; border-radius: {rCard}; }\n"
                    "#exportKindIcon { background: {tint}; border-radius: {avatarRadius}; }\n"
                    "#exportNote { font-size: {caption}; }\n"),
                {{"primary", css(s.primary)},
                 {"error", css(s.error)},
                 {"disabled", css(withOpacity(s.onSurface, 0.38))},
                 {"tint", css(withOpacity(s.primary, tokens::profileTintOpacity))},
                 {"rCard", px(tokens::radiusCard)},
                 {"avatarRadius", px(tokens::roundRadius(tokens::rowAvatar))}});
}

}  // namespace velmora
