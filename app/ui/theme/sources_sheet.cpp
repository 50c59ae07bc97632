// Adding and managing sources, sign-in and onboarding.
#include "ui/theme/color_scheme.h"
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

// Builds the rules with fill() and not fillWithTheme(), so each placeholder in the template needs
// its own entry in the list below. Beware of {outline}: here it is the scheme's outlineVariant,
// while in fillWithTheme() the same name gives the stronger-named outline, so rules can't be moved
// between the two unchanged.
QString sourcesStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const ColorScheme &s = theme.scheme;
    const AppColors text = AppColors::fromScheme(s);
    // Judged from the surface itself: lightness runs from 0 to 255, so a surface of #16161e, at
    // (30 + 22) / 2 = 26, counts as dark.
    const bool dark = s.surface.lightness() < 128;
    // Health colours: readable tones of amber and green in either theme.
    const QColor amber = toneOf(75, 60, dark ? 75 : 60);
    // Like amber, green takes a higher last argument on a dark surface, 70 against 50.
    const QColor green = toneOf(140, 50, dark ? 70 : 50);
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // A health dot is amber by default, and the attribute rules override that for "ok" and
    // "error"; any other value, or none, stays amber. The error box lays full-strength error text
    // on the same colour at 16 % opacity, so both follow the scheme together. Round shapes get
    // half their size as radius: 10 gives 5px for the dot, 88 gives 44px for the logo.
    return fill(QStringLiteral(
                    "#addProviderNote { color: {tertiaryText}; font-size: {caption}; }\n"
                    "#healthDot { border-radius: {dotRadius}; background: {amber}; }\n"
                    "#healthDot[health=\"ok\"] { background: {green}; }\n"
                    "#healthDot[health=\"error\"] { background: {error}; }\n"
                    "#embyConnectCard, #providerTile, #poolSummary, #sharedLiveNotice { background: {container};"
                    " border-radius: {rMedium}; }\n"
                    "#providerRemove { color: {error}; }\n"
                    "QLabel#poolChip { border: 1px solid {outline}; border-radius: {rSmall}; padding: 2px {s2}; }\n"
                    "#poolWarningIcon { color: {amber}; }\n"
                    "#addProviderRule { color: {outline}; }\n"
                    "#onboardingLogo { border-radius: {heroLogoRadius}; color: white; font-size: 36px; background:"
                    " qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 {logoStart}, stop:1 {logoEnd}); }\n"
                    "#onboardingTitle { font-size: 24px; font-weight: 700; }\n"
                    "#onboardingSubtitle { font-size: 13px; color: {secondaryText}; }\n"
                    "#onboardingErrorBox { background: {errorContainer}; border-radius: {rMedium}; }\n"
                    "#onboardingErrorBox QLabel { color: {onErrorContainer}; }\n"
                    "#loginHelp { font-size: {caption}; }\n"
                    "#manageProvidersEmpty { color: {secondaryText}; padding: {s4}; }\n"),
                {{"tertiaryText", css(text.tertiaryText)},
                 {"secondaryText", css(text.secondaryText)},
                 {"caption", px(textCaption)},
                 {"amber", css(amber)},
                 {"green", css(green)},
                 {"error", css(s.error)},
                 {"errorContainer", css(withOpacity(s.error, 0.16))},
                 {"onErrorContainer", css(s.error)},
                 {"logoStart", css(QColor::fromRgba(0xFFFF6A4A))},
                 {"logoEnd", css(QColor::fromRgba(0xFFE54A2A))},
                 {"container", css(s.surfaceContainer)},
                 {"outline", css(s.outlineVariant)},
                 {"dotRadius", px(roundRadius(statusDot))},
                 {"heroLogoRadius", px(roundRadius(heroLogo))},
                 {"s2", px(space2)},
                 {"s4", px(space4)},
                 {"rSmall", px(radiusSmall)},
                 {"rMedium", px(radiusMedium)}});
}

}  // namespace velmora
