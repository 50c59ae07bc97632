// Signing devices in and out: the phone sign-in, the approval dialog and the devices list.
#include "ui/theme/color_scheme.h"
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

// Black on white in both themes, because scanners expect dark modules on a light ground and a code
// drawn in the dark theme's colours would be inverted. accountStyleSheet takes the tile, its text
// and the muted hint from this pair instead of from the scheme.
TonePair qrCardColours()
{
    return {QColor(Qt::white), QColor(Qt::black)};
}

// Builds the rules for the sign-in, approval and device widgets by putting the table's values in
// place of the names in braces. AppTheme::styleSheet appends the result after its general rules;
// the selectors here name object ids, which outrank plain type selectors such as QPushButton.
QString accountStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const ColorScheme &s = theme.scheme;
    // Taken from the theme passed in, not from the active one, so the sheet can be built for a
    // theme before it is applied.
    const AppColors text = AppColors::fromScheme(s);
    const TonePair card = qrCardColours();
    // Adds the unit a style sheet length needs: 12 becomes "12px". The rules therefore write
    // {caption} with no unit after it.
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // This uses fill, not fillWithTheme, so each name the rules mention has its own row in the
    // table; a new name needs a new row. The restart button repeats the disabled colours because
    // its id rule would otherwise beat the general QPushButton:disabled rule and leave it looking
    // enabled. The revoked rule matches a dynamic property, and Qt does not re-evaluate such a
    // selector when the property changes on a shown widget, so the widget has to be polished
    // again. The error box is the error colour at 0.16 opacity under text in the full colour.
    return fill(QStringLiteral(
                    "#qrTile { background: {card}; border-radius: {rCard}; }\n"
                    "#qrTile QLabel { color: {ink}; background: transparent; }\n"
                    "#qrTile QLabel#qrHint { color: {inkMuted}; font-size: {caption}; }\n"
                    "#qrTile QLabel#qrCode { font-family: monospace; font-size: {pairCode}; font-weight: 700;"
                    " letter-spacing: {codeSpacing}; }\n"
                    "#pairTitle { font-size: {display}; font-weight: 600; }\n"
                    "#pairIntro, #pairCountdown { color: {muted}; }\n"
                    "#pairCountdown { font-size: {caption}; }\n"
                    "#pairErrorBox { background: {errorContainer}; border-radius: {rMedium}; }\n"
                    "#pairErrorBox QLabel { color: {onErrorContainer}; }\n"
                    "QPushButton#pairRestart { background: {tonal}; color: {onTonal}; }\n"
                    "QPushButton#pairRestart:disabled { background: {disabledFill}; color: {disabledText}; }\n"
                    "#pairApproveMessage { color: {muted}; }\n"
                    "#pairApproveCode { background: {codeBox}; border-radius: {rMedium}; padding: {s3};"
                    " font-family: monospace; font-size: {dialogCode}; font-weight: 700; letter-spacing: {codeSpacing}; }\n"
                    "#pairApproveHint { color: {muted}; font-size: {caption}; }\n"
                    "#pairApproveError { color: {error}; font-size: {caption}; }\n"
                    "#deviceIconCircle { background: {highest}; border-radius: {circle}; }\n"
                    "#deviceTitle { font-weight: 600; }\n"
                    "#deviceTitle[revoked=\"true\"] { color: {muted}; text-decoration: line-through; }\n"
                    "#deviceSubtitle { color: {muted}; font-size: {caption}; }\n"
                    "#deviceBadge { background: {primary}; color: {onPrimary}; font-size: {badge}; font-weight: 600;"
                    " letter-spacing: 0.3px; border-radius: {badgeRadius}; padding: 1px {s2}; }\n"
                    "#deviceDivider { background: {outline}; }\n"
                    "QToolButton#deviceRevoke { color: {error}; }\n"
                    "#devicesEmpty, #devicesErrorText { color: {muted}; }\n"
                    "QPushButton#devicesRetry { background: {tonal}; color: {onTonal}; }\n"),
                {{"card", css(card.background)},
                 {"ink", css(card.foreground)},
                 {"inkMuted", css(withOpacity(card.foreground, 0.6))},
                 {"muted", css(text.secondaryText)},
                 {"primary", css(s.primary)},
                 {"onPrimary", css(s.onPrimary)},
                 {"tonal", css(s.primaryContainer)},
                 {"onTonal", css(s.onPrimaryContainer)},
                 {"disabledFill", css(withOpacity(s.onSurface, 0.12))},
                 {"disabledText", css(text.disabledText)},
                 {"highest", css(s.surfaceContainerHigh)},
                 {"codeBox", css(s.surfaceContainerHighest)},
                 {"outline", css(s.outlineVariant)},
                 {"error", css(s.error)},
                 {"errorContainer", css(withOpacity(s.error, 0.16))},
                 {"onErrorContainer", css(s.error)},
                 {"display", px(textDisplay)},
                 {"caption", px(textCaption)},
                 {"badge", px(textMinor)},
                 {"pairCode", px(textPairCode)},
                 {"dialogCode", px(textDialogCode)},
                 {"codeSpacing", px(codeLetterSpacing)},
                 {"circle", px(roundRadius(rowAvatar))},
                 {"badgeRadius", px(space2)},
                 {"s2", px(space2)},
                 {"s3", px(space3)},
                 {"rMedium", px(radiusMedium)},
                 {"rCard", px(radiusCard)}});
}

}  // namespace velmora
