// The television hub: near-black with its own accent whatever the theme.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/tv_look.h"

namespace velmora {

// The theme parameter is unnamed because nothing here depends on it: the colours and sizes come
// from tv_look. Calling fill() directly keeps it that way, since {surface}, {accent} and {track}
// are also names in fillWithTheme(), and one forgotten in the list below would silently take the
// theme's colour there.
QString tvStyleSheet(const AppTheme &)
{
    using namespace tv_look;
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb ignores. The
    // translucent tones rely on it: dimText, 0xB3FFFFFF, has alpha 179 / 255 and becomes
    // rgba(255,255,255,0.702).
    const auto colour = [](QRgb rgba) { return css(QColor::fromRgba(rgba)); };
    // The progress bar's track and chunk share {barRadius}, half the bar's height: 4 / 2 gives
    // 2px, so both ends are fully round.
    return fill(QStringLiteral(
                    "#TvHubScreen, #tvComingSoon { background: {page}; }\n"
                    "#tvHubScroll, #tvHubColumn { background: transparent; border: none; }\n"
                    "#tvRailTitle { color: {text}; font-size: {railTitle}; font-weight: 600;"
                    " padding: 0 {marginX}; }\n"
                    "#tvEmptyTitle { color: {text}; font-size: {emptyTitle}; font-weight: 700; }\n"
                    "#tvEmptyText, #tvComingSoonText { color: {dim}; font-size: {emptyBody}; }\n"
                    "#tvUpdateBanner { background: {surface}; border: {border} solid {accent};"
                    " border-radius: {radius}; }\n"
                    "#tvUpdateBanner QLabel { background: transparent; }\n"
                    "#tvBannerTitle { color: {text}; font-size: {buttonText}; font-weight: 700; }\n"
                    "#tvBannerText { color: {dim}; }\n"
                    "#tvBannerProgress { background: {track}; border: none; border-radius: {barRadius}; max-height: {bar}; }\n"
                    "#tvBannerProgress::chunk { background: {accent}; border-radius: {barRadius}; }\n"),
                {{"page", colour(page)},
                 {"surface", colour(surface)},
                 {"text", colour(onPage)},
                 {"dim", colour(dimText)},
                 {"accent", colour(accent)},
                 {"track", colour(faintFill)},
                 {"railTitle", px(textRailTitle)},
                 {"emptyTitle", px(textEmptyTitle)},
                 {"emptyBody", px(textEmptyBody)},
                 {"buttonText", px(textButton)},
                 {"marginX", px(pageMarginX)},
                 {"border", px(bannerBorder)},
                 {"radius", px(bannerRadius)},
                 {"bar", px(tileProgress)},
                 {"barRadius", px(tileProgress / 2)}});
}

}  // namespace velmora
