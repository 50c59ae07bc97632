// The full player: video on black whatever the theme.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

namespace {

// The player's own colours: the same on the black page in both themes.
constexpr QRgb kLiveRed = 0xFFD32F2F;
// It also fills the failure card to the right of its strip, so a change here shows in two places.
constexpr QRgb kInfoPanel = 0xFF0E0E10;   // opaque: the bottom bar lies beneath it and must not show through
// Opaque as well: the mini player's faint border and hover fills are thin white laid over this
// grey.
constexpr QRgb kMiniSurface = 0xFF1C1C1E;
// The seek bar's thin groove and the round handle that rides on it.
constexpr int kGrooveRadius = 2;
// How far the handle reaches past the groove, above and below, written as the negative margin
// -4px. The handle is therefore {s1} + 8 px high and {s3} wide, and it is a true circle only while
// those two are equal.
constexpr int kHandleOverhang = 4;
// It becomes the vertical padding of #zapBannerLive, with {s2} at the sides.
constexpr int kBadgeInset = 2;   // above and below the banner's LIVE text

// QString::number ignores the user's locale, so no grouping sign can get into the style sheet
// text.
QString px(int v)
{
    return QString::number(v) + QStringLiteral("px");
}

// The bars over the picture, their buttons, the seek bar and the sheets' lists.
QString barRules()
{
    // Order matters where selectors weigh the same: :checked stands after :hover, so a checked
    // icon button keeps its accent tint under the pointer, while :focus sets only the border and
    // combines with both. The retry button's rule has two ids and outranks the card's plain button
    // rule; it leaves the border alone, or it would also beat the white ring for hover and focus.
    // Qt does not restyle a widget when a property such as behind changes, so the code that sets
    // it has to polish the widget again.
    return QStringLiteral(
        "#playerPage, #videoFrame { background: {black}; }\n"
        "#playerCover { background: {black}; }\n"
        "#playerFailure { background: {scrim}; }\n"
        // The accent strip is painted into the background, which the radius clips: a wider left border
        // would square off the rounded corners on that side.
        "#playerFailureCard { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 {error},"
        " stop:{stripEnd} {error}, stop:{panelStart} {panel}, stop:1 {panel}); border: 1px solid {error};"
        " border-radius: {rCard}; }\n"
        "#playerFailureCard QLabel { background: transparent; border: none; }\n"
        "#playerFailureName { color: {white}; }\n"
        "#playerFailureReason { color: {text}; }\n"
        "#playerFailureCard QPushButton { color: {white}; background: {faint}; border: none;"
        " border-radius: {rPill}; padding: {s2} {s4}; }\n"
        "#playerFailureCard QPushButton#playerRetry { color: {onError}; background: {error}; }\n"
        "#playerFailureCard QPushButton:hover, #playerFailureCard QPushButton:focus"
        " { border: {ring} solid {white}; }\n"
        "#playerTopBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 {shade},"
        " stop:1 {clear}); padding: {s2} {s3} {s8} {s3}; }\n"
        "#playerBottomBar { background: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 {shade},"
        " stop:1 {clear}); padding: {s8} {s3} {s2} {s3}; }\n"
        "#playerTopBar QLabel, #playerBottomBar QLabel { color: {white}; background: transparent; }\n"
        "#playerNowTitle { color: {dim}; font-size: {caption}; }\n"
        "#playerTime { color: {white}; font-size: {caption}; }\n"
        "QToolButton[playerIcon=\"true\"] { background: transparent; border: none;"
        " border-radius: {rSmall}; padding: {s1}; min-width: {s8}; min-height: {s8}; }\n"
        "QToolButton[playerIcon=\"true\"]:hover { background: {faint}; }\n"
        "QToolButton[playerIcon=\"true\"]:checked { background: {accentTint}; }\n"
        "QToolButton[playerIcon=\"true\"]:focus, #playerChannelsText:focus, #playerLiveBadge:focus"
        " { border: {ring} solid {accent}; }\n"
        "#playerChannelsText { color: {white}; background: {faint}; border: none;"
        " border-radius: {rChip}; padding: {s1} {s3}; }\n"
        "#playerLiveBadge { color: {white}; background: {live}; border: none; border-radius: {s2};"
        " padding: {s1} {s2}; font-size: {caption}; font-weight: 700; }\n"
        "#playerLiveBadge[behind=\"true\"] { background: {faint}; color: {dim}; }\n"
        "#playerSlider::groove:horizontal { height: {s1}; background: {faint}; border-radius: {groove}; }\n"
        "#playerSlider::sub-page:horizontal { background: {accent}; border-radius: {groove}; }\n"
        "#playerSlider::handle:horizontal { background: {white}; width: {s3}; margin: -{overhang} 0;"
        " border-radius: {handleRadius}; }\n"
        "#openSubtitlesProgress { max-height: {s1}; border: none; background: {faintSurface}; }\n"
        "#trackList, #chapterList, #sleepList, #openSubtitlesResults { border: none;"
        " background: transparent; }\n"
        "#trackList::item, #chapterList::item, #sleepList::item, #openSubtitlesResults::item"
        " { border-radius: {rSmall}; }\n"
        "#openSubtitlesProgress::chunk { background: {accent}; }\n");
}

// Live TV over the picture: the zap banner and the information panel across the bottom.
QString liveRules()
{
    // An id with a type outweighs a lone id, so a label that needs its own colour inside
    // #liveInfoPanel is written with both ids, as #liveInfoDim is. Only the panel's LIVE mark has
    // a rule for behind; the banner's mark stays red whatever that property says. For
    // #liveInfoAction, selected changes only the text and focus or hover only the background, so a
    // selected button with focus shows both.
    return QStringLiteral(
        "#zapBanner { background: {shade}; border-radius: {rCard}; }\n"
        "#zapBanner QLabel { background: transparent; }\n"
        "#playerChannelGlyph { background: {faint}; border-radius: {rSmall}; }\n"
        "#zapBannerName { color: {white}; }\n"
        "#zapBannerDetail { color: {dim}; }\n"
        // Named inside its panel: the panels' own rule for their labels would clear the mark's red.
        "#zapBanner #zapBannerLive, #liveInfoPanel #zapBannerLive { color: {white}; background: {live};"
        " border-radius: {s1}; padding: {badgeInset} {s2}; font-size: {caption}; font-weight: bold; }\n"
        "#liveInfoPanel #zapBannerLive[behind=\"true\"] { background: {faint}; color: {dim}; }\n"
        "#liveInfoPanel { background: {panel}; }\n"
        "#liveInfoPanel QLabel { color: {white}; background: transparent; }\n"
        "#liveInfoPanel #liveInfoDim { color: {dim}; }\n"
        "#liveInfoClose { color: {white}; background: transparent; border: none; }\n"
        "#liveInfoAction { color: {white}; background: {faint}; border: none; border-radius: {rPill};"
        " padding: {s2} {s3}; }\n"
        "#liveInfoAction:disabled { color: {faint}; }\n"
        "#liveInfoAction:focus, #liveInfoAction:hover { background: {accentTint}; }\n"
        "#liveInfoAction[selected=\"true\"] { color: {accent}; }\n"
        "#liveInfoProgress { max-height: {s1}; border: none; background: {faint}; }\n"
        "#liveInfoProgress::chunk { background: {accent}; }\n");
}

// The floating mini player, dark in both themes.
// Skipping intros and credits, the UP NEXT card and the diagnostics panel over the picture.
QString skipRules()
{
    // The label rule of #upNextCard clears the background and nothing else. A colour or font size
    // added there would outrank the rules of #upNextTitle, #upNextEpisode and #upNextPlot, which
    // have one id each. The diagnostics panel does set colour and size for all its labels, so its
    // title adds only a weight, which the panel's rule leaves open.
    return QStringLiteral(
        "#playerSkip, #upNextPlay { color: {white}; background: {accent}; border: none;"
        " border-radius: {rPill}; padding: {s2} {s4}; font-weight: 600; }\n"
        "#playerSkip:hover, #upNextPlay:hover, #playerSkip:focus, #upNextPlay:focus { border: 2px solid {white}; }\n"
        "#upNextCard { background: {shade}; border-radius: {rCard}; border: 1px solid {faint}; }\n"
        "#upNextCard QLabel { background: transparent; }\n"
        "#upNextTitle { color: {accent}; font-size: {caption}; font-weight: 700; }\n"
        "#upNextEpisode { color: {white}; }\n"
        "#upNextPlot { color: {dim}; font-size: {caption}; }\n"
        "#upNextDismiss { color: {white}; background: transparent; border: none; border-radius: {rPill};"
        " padding: {s2} {s3}; }\n"
        "#upNextDismiss:hover, #upNextDismiss:focus { background: {faint}; }\n"
        "#diagnosticsPanel { background: {shade}; border-radius: {rCard}; }\n"
        "#diagnosticsPanel QLabel { color: {white}; background: transparent; font-size: {caption}; }\n"
        "#diagnosticsTitle { font-weight: 700; }\n"
        "#diagnosticsClose { background: transparent; border: none; border-radius: {rSmall}; }\n"
        "#diagnosticsClose:hover, #diagnosticsClose:focus { background: {faint}; }\n");
}

// Apart from the accent and the two error colours, the values used here are the same in both
// themes.
QString miniRules()
{
    // #miniFailureReason is named inside #miniPlayer because the player's label rule would
    // otherwise win and make it plain white. The retry button works as on the large failure card:
    // two ids for its colours, and no border of its own, so that the shared hover and focus ring
    // still applies to it.
    return QStringLiteral(
        "#miniPlayer { background: {miniSurface}; border-radius: {rCard}; border: 1px solid {faint}; }\n"
        "#miniPlayer QLabel { color: {white}; background: transparent; }\n"
        "#miniPlayer QToolButton { color: {white}; background: transparent; border: none;"
        " border-radius: {s1}; }\n"
        "#miniPlayer QToolButton:hover, #miniPlayer QToolButton:focus { background: {faint}; }\n"
        "#miniGrip, #miniTime { color: {dim}; font-size: {caption}; }\n"
        "#miniLive { color: {live}; font-size: {caption}; font-weight: bold; }\n"
        "#miniProgress { max-height: {s1}; border: none; background: {faint}; }\n"
        "#miniProgress::chunk { background: {accent}; }\n"
        "#miniFailure { background: {scrim}; }\n"
        "#miniPlayer #miniFailureReason { color: {text}; }\n"
        "#miniFailure QPushButton { color: {white}; background: {faint}; border: none; border-radius: {rPill};"
        " padding: {s1} {s3}; }\n"
        "#miniFailure QPushButton#miniRetry { color: {onError}; background: {error}; }\n"
        "#miniFailure QPushButton:hover, #miniFailure QPushButton:focus { border: {ring} solid {white}; }\n");
}

// The colours behind the names in braces, as style sheet text. The names are kept as bare
// pointers, so they have to be string literals or something else that outlives the list.
QList<std::pair<const char *, QString>> colourValues(const AppTheme &theme)
{
    const QColor white(Qt::white);
    // Most entries are fixed black or white at some opacity, because they lie on the picture.
    // {faintSurface} is built from the theme's onSurface instead and so follows the theme; it is
    // the track of #openSubtitlesProgress. {clear} is black at zero opacity, the far end of the
    // bars' gradients: the fade from {shade} changes only in opacity and never in hue.
    return {{"black", css(QColor(Qt::black))},
            {"text", css(withOpacity(white, 0.9))},
            {"white", css(white)},
            {"dim", css(withOpacity(white, 0.7))},
            {"faint", css(withOpacity(white, 0.18))},
            {"faintSurface", css(withOpacity(theme.scheme.onSurface, 0.12))},
            {"shade", css(withOpacity(QColor(Qt::black), 0.75))},
            {"clear", css(withOpacity(QColor(Qt::black), 0.0))},
            {"panel", css(QColor::fromRgba(kInfoPanel))},
            {"miniSurface", css(QColor::fromRgba(kMiniSurface))},
            {"scrim", css(withOpacity(QColor(Qt::black), tokens::scrimOpacity))},
            {"error", css(theme.scheme.error)},
            {"onError", css(theme.scheme.onError)},
            {"accent", css(theme.accent)},
            {"accentTint", css(withOpacity(theme.accent, 0.35))},
            {"live", css(QColor::fromRgba(kLiveRed))}};
}

// Lengths carry their px unit, so the rules add none; the two gradient stops at the end are plain
// numbers between 0 and 1.
QList<std::pair<const char *, QString>> sizeValues()
{
    using namespace tokens;
    // {rPill} and {rChip} are worked out from the vertical padding of buttons such as #playerSkip
    // and #playerChannelsText, so padding and radius have to change together. Qt drops the
    // rounding when two radii exceed the side they share. The casts to double keep the stops from
    // being cut to 0 by integer division: with a space1 of 4 and a form width of 400 they would be
    // 3/400 = 0.0075 and 4/400 = 0.01, a strip with a one pixel blend. On a card of another width
    // the strip would grow or shrink with it.
    return {{"caption", px(textCaption)},
            {"s1", px(space1)},
            {"s2", px(space2)},
            {"s3", px(space3)},
            {"s4", px(space4)},
            {"s6", px(space6)},
            {"s8", px(space8)},
            {"rSmall", px(radiusSmall)},
            {"rCard", px(radiusCard)},
            {"rPill", px(pillRadius(space2))},
            {"rChip", px(pillRadius(space1))},
            {"ring", px(focusRingWidth)},
            {"groove", px(kGrooveRadius)},
            {"overhang", px(kHandleOverhang)},
            {"handleRadius", px(roundRadius(space3))},
            {"badgeInset", px(kBadgeInset)},
            // The failure card has the form width; its strip is a fraction of it, inside the 1 px border.
            {"stripEnd", QString::number(double(space1 - 1) / formWidth)},
            {"panelStart", QString::number(double(space1) / formWidth)}};
}

}  // namespace

// Takes no theme because the page behind it stays black; it is the same white as {white} in the
// sheet.
QColor playerForeground()
{
    return QColor(Qt::white);
}

// Its opacity stands on its own: a change to {faint}, which is 0.18 in the sheet, does not reach
// it.
QColor playerTrack()
{
    return withOpacity(QColor(Qt::white), 0.25);
}

// The result holds the colours of the theme passed in, so a theme change needs a new call and the
// new text set again.
QString playerStyleSheet(const AppTheme &theme)
{
    // The four parts are joined before filling, so one set of values serves them all. A new name
    // in braces needs an entry in colourValues or sizeValues, and the two lists must not use the
    // same name for different things.
    return fill(barRules() + liveRules() + skipRules() + miniRules(), colourValues(theme) + sizeValues());
}

}  // namespace velmora
