// The home hub and the library pages.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

// Picks a background and foreground for a tone, and libraryStyleSheet below writes those pairs
// into the hub's card and chip rules. Code that draws an icon beside such text can call hubTone
// with the same theme and get matching colours. Error and warning use a thinned form of their own
// foreground as background; info and neutral share surfaceContainerHigh and differ only in
// foreground.
TonePair hubTone(const AppTheme &theme, HubTone tone)
{
    const ColorScheme &s = theme.scheme;
    const bool dark = s.brightness == Brightness::Dark;
    switch (tone) {
    case HubTone::error:
        return {withOpacity(s.error, dark ? 0.18 : 0.12), s.error};
    // The amber is built here because no scheme colour is used for warnings; its last argument is
    // 78 on a dark theme and 45 on a light one, and the same amber at 0.18 or 0.16 becomes the
    // fill.
    case HubTone::warning: {
        // An amber that reads on either surface.
        const QColor amber = toneOf(75, 60, dark ? 78 : 45);
        return {withOpacity(amber, dark ? 0.18 : 0.16), amber};
    }
    case HubTone::info:
        return {s.surfaceContainerHigh, theme.accent};
    // Leaves the switch for the final return, which also catches a value outside the enum. With no
    // default label, compilers can warn when a new tone lacks a case.
    case HubTone::neutral:
        break;
    }
    return {s.surfaceContainerHigh, s.onSurfaceVariant};
}

// Fetches the four tone pairs, fills the hub's rules with them and appends the films and series
// pages' rules.
QString libraryStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    const TonePair error = hubTone(theme, HubTone::error);
    const TonePair warning = hubTone(theme, HubTone::warning);
    const TonePair neutral = hubTone(theme, HubTone::neutral);
    // Only the background goes into the sheet; the update card's action text uses {accent}.
    const TonePair info = hubTone(theme, HubTone::info);
    // Inside the warning card the action and detail colours win although #hubCardAction comes
    // later, because two object names outweigh one. The expiry chip starts neutral: form "expired"
    // switches it to the error pair, "expiresIn" to the warning pair, and other values leave it
    // neutral. Halving chipHeight rounds down, so a height of 25 would give 12, still within half.
    return fillWithTheme(theme, QStringLiteral(
                             "#hubScreen, #hubBody, #hubScroll, #hubColumn { background: transparent; }\n"
                             "#hubAppBar { background: transparent; }\n"
                             "#hubWarningCard { background: {errorBg}; border-radius: {rCard}; }\n"
                             "#hubWarningCard QLabel { color: {errorFg}; }\n"
                             "#hubWarningCard #hubCardAction { color: {errorFg}; }\n"
                             "#hubUpdateCard { background: {infoBg}; border-radius: {rCard}; }\n"
                             "#hubCardDetail { color: {tertiaryText}; }\n"
                             "#hubWarningCard #hubCardDetail { color: {errorFg}; }\n"
                             "#hubCardFailure { color: {errorFg}; }\n"
                             "#hubCardAction { background: transparent; border: 2px solid transparent; color: {accent};"
                             " font-weight: 600; padding: 6px {s3}; border-radius: {rMedium}; }\n"
                             "#hubCardAction:focus { border-color: {accent}; }\n"
                             "#hubCardAction:hover { background: {hover}; }\n"
                             "#hubExpiryChip { background: {neutralBg}; border-radius: {rChip}; }\n"
                             "#hubExpiryChip QLabel { color: {neutralFg}; font-size: {caption}; font-weight: 600; }\n"
                             "#hubExpiryChip[form=\"expired\"] { background: {errorBg}; }\n"
                             "#hubExpiryChip[form=\"expired\"] QLabel { color: {errorFg}; }\n"
                             "#hubExpiryChip[form=\"expiresIn\"] { background: {warningBg}; }\n"
                             "#hubExpiryChip[form=\"expiresIn\"] QLabel { color: {warningFg}; }\n"),
                         {{"errorBg", css(error.background)},
                          {"errorFg", css(error.foreground)},
                          {"warningBg", css(warning.background)},
                          {"warningFg", css(warning.foreground)},
                          {"neutralBg", css(neutral.background)},
                          {"neutralFg", css(neutral.foreground)},
                          {"infoBg", css(info.background)},
                          {"rCard", px(radiusCard)},
                          {"rChip", px(chipHeight / 2)}})
           + libraryPagesStyleSheet(theme);
}

}  // namespace velmora
