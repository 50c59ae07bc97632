// The full player: video on black whatever the theme.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

QColor playerForeground()
{
    return QColor(Qt::white);
}

QColor playerTrack()
{
    return withOpacity(QColor(Qt::white), 0.25);
}

QString playerStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const QColor white(Qt::white);
    const QColor shade = withOpacity(QColor(Qt::black), 0.75);
    const QColor clear = withOpacity(QColor(Qt::black), 0.0);
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    return fill(QStringLiteral(
                    "#playerPage, #videoFrame { background: {black}; }\n"
                    "#playerError { color: {text}; padding: {s6}; }\n"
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
                    " { border: 2px solid {accent}; }\n"
                    "#playerChannelsText { color: {white}; background: {faint}; border: none;"
                    " border-radius: {rPill}; padding: {s1} {s3}; }\n"
                    "#playerLiveBadge { color: {white}; background: {live}; border: none; border-radius: {s2};"
                    " padding: {s1} {s2}; font-size: {caption}; font-weight: 700; }\n"
                    "#playerLiveBadge[behind=\"true\"] { background: {faint}; color: {dim}; }\n"
                    "#playerSlider::groove:horizontal { height: {s1}; background: {faint}; border-radius: 2px; }\n"
                    "#playerSlider::sub-page:horizontal { background: {accent}; border-radius: 2px; }\n"
                    "#playerSlider::handle:horizontal { background: {white}; width: {s3}; margin: -4px 0;"
                    " border-radius: 6px; }\n"
                    "#playerBuffering { max-width: {s8}; max-height: {s1}; background: {faint}; border: none; }\n"
                    "#playerBuffering::chunk { background: {accent}; }\n"
                    "#openSubtitlesProgress { max-height: {s1}; border: none; background: {faintSurface}; }\n"
                    "#trackList, #chapterList, #sleepList, #openSubtitlesResults { border: none;"
                    " background: transparent; }\n"
                    "#trackList::item, #chapterList::item, #sleepList::item, #openSubtitlesResults::item"
                    " { border-radius: {rSmall}; }\n"
                    "#openSubtitlesProgress::chunk { background: {accent}; }\n"
                    // Live TV over the picture: the zap banner.
                    "#zapBanner { background: {shade}; border-radius: {rCard}; }\n"
                    "#zapBanner QLabel { background: transparent; }\n"
                    "#zapBannerName { color: {white}; }\n"
                    "#zapBannerDetail { color: {dim}; }\n"
                    "#zapBannerLive { color: {white}; background: {live}; border-radius: {s1};"
                    " padding: 2px {s2}; font-size: {caption}; font-weight: bold; }\n"
                    // The live information panel across the bottom of the picture.
                    "#liveInfoPanel { background: {panel}; }\n"
                    "#liveInfoPanel QLabel { color: {white}; background: transparent; }\n"
                    "#liveInfoDim { color: {dim}; }\n"
                    "#liveInfoClose { color: {white}; background: transparent; border: none; }\n"
                    "#liveInfoAction { color: {white}; background: {faint}; border: none; border-radius: {rPill};"
                    " padding: {s2} {s3}; }\n"
                    "#liveInfoAction:disabled { color: {faint}; }\n"
                    "#liveInfoAction:focus, #liveInfoAction:hover { background: {accentTint}; }\n"
                    "#liveInfoAction[selected=\"true\"] { color: {accent}; }\n"
                    "#liveInfoProgress { max-height: {s1}; border: none; background: {faint}; }\n"
                    "#liveInfoProgress::chunk { background: {accent}; }\n"
                    // Skipping intros and credits, the UP NEXT card and the diagnostics panel over the picture.
                    "#playerSkip, #upNextPlay { color: {white}; background: {accent}; border: none;"
                    " border-radius: {rPill}; padding: {s2} {s4}; font-weight: 600; }\n"
                    "#playerSkip:hover, #upNextPlay:hover, #playerSkip:focus, #upNextPlay:focus"
                    " { border: 2px solid {white}; }\n"
                    "#upNextCard { background: {shade}; border-radius: {rCard}; border: 1px solid {faint}; }\n"
                    "#upNextCard QLabel { background: transparent; }\n"
                    "#upNextTitle { color: {accent}; font-size: {caption}; font-weight: 700; }\n"
                    "#upNextEpisode { color: {white}; }\n"
                    "#upNextPlot { color: {dim}; font-size: {caption}; }\n"
                    "#upNextDismiss { color: {white}; background: transparent; border: none;"
                    " border-radius: {rPill}; padding: {s2} {s3}; }\n"
                    "#upNextDismiss:hover, #upNextDismiss:focus { background: {faint}; }\n"
                    "#diagnosticsPanel { background: {shade}; border-radius: {rCard}; }\n"
                    "#diagnosticsPanel QLabel { color: {white}; background: transparent; font-size: {caption}; }\n"
                    "#diagnosticsTitle { font-weight: 700; }\n"
                    "#diagnosticsClose { background: transparent; border: none; border-radius: {rSmall}; }\n"
                    "#diagnosticsClose:hover, #diagnosticsClose:focus { background: {faint}; }\n"
                    // The floating mini player, dark in both themes.
                    "#miniPlayer { background: {miniSurface}; border-radius: {rCard}; border: 1px solid {faint}; }\n"
                    "#miniPlayer QLabel { color: {white}; background: transparent; }\n"
                    "#miniPlayer QToolButton { color: {white}; background: transparent; border: none;"
                    " border-radius: {s1}; }\n"
                    "#miniPlayer QToolButton:hover, #miniPlayer QToolButton:focus { background: {faint}; }\n"
                    "#miniGrip, #miniTime { color: {dim}; font-size: {caption}; }\n"
                    "#miniLive { color: {live}; font-size: {caption}; font-weight: bold; }\n"
                    "#miniProgress { max-height: {s1}; border: none; background: {faint}; }\n"
                    "#miniProgress::chunk { background: {accent}; }\n"),
                {{"black", css(QColor(Qt::black))},
                 {"text", css(withOpacity(white, 0.9))},
                 {"white", css(white)},
                 {"dim", css(withOpacity(white, 0.7))},
                 {"faint", css(withOpacity(white, 0.18))},
                 {"faintSurface", css(withOpacity(theme.scheme.onSurface, 0.12))},
                 {"shade", css(shade)},
                 // Opaque: the bottom bar lies beneath the panel and must not show through.
                 {"panel", css(QColor(0x0E, 0x0E, 0x10))},
                 {"miniSurface", css(QColor(0x1C, 0x1C, 0x1E))},
                 {"clear", css(clear)},
                 {"accent", css(theme.accent)},
                 {"accentTint", css(withOpacity(theme.accent, 0.35))},
                 {"live", css(QColor(0xD3, 0x2F, 0x2F))},  // the same red on the black player in both themes
                 {"caption", px(textCaption)},
                 {"s1", px(space1)},
                 {"s2", px(space2)},
                 {"s3", px(space3)},
                 {"s4", px(space4)},
                 {"s6", px(space6)},
                 {"s8", px(space8)},
                 {"rSmall", px(radiusSmall)},
                 {"rCard", px(radiusCard)},
                 {"rPill", px(radiusPill)}});
}

}  // namespace velmora
