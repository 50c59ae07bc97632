// Screen kit: bottom sheets, dialogs, form errors, state views.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

namespace {

// Tabs and lists inside a sheet: flat, the accent under the chosen tab, no native frames.
QString sheetTabsStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    // Both the muted tab text and the hover fill are thinned from onSurface, so they follow the
    // theme without colours of their own.
    const ColorScheme &s = theme.scheme;
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // fill gets no theme, so each placeholder used here must be in the list below. The unselected
    // tab's transparent 2px bottom border holds the space that the selected tab's line takes,
    // which keeps the text from moving. The #bottomSheet prefix leaves tabs and lists elsewhere
    // alone.
    return fill(QStringLiteral(
                    "#bottomSheet QTabWidget::pane { border: none; background: transparent; }\n"
                    "#bottomSheet QTabBar::tab { background: transparent; color: {muted}; border: none;"
                    " border-bottom: 2px solid transparent; padding: {s2} {s4}; }\n"
                    "#bottomSheet QTabBar::tab:selected { color: {text}; border-bottom: 2px solid {primary}; }\n"
                    "#bottomSheet QTabBar::tab:hover { color: {text}; }\n"
                    // The chosen row's fill marks the current row; Qt's dotted focus frame would box its text.
                    "#bottomSheet QListView, #bottomSheet QListWidget { background: transparent; border: none;"
                    " color: {text}; outline: none; }\n"
                    "#bottomSheet QListView::item { padding: {s2}; border-radius: {rSmall}; }\n"
                    "#bottomSheet QListView::item:hover { background: {hover}; }\n"
                    "#bottomSheet QListView::item:selected { background: {selected}; color: {onSelected}; }\n"),
                {{"muted", css(withOpacity(s.onSurface, 0.6))},
                 {"text", css(s.onSurface)},
                 {"primary", css(s.primary)},
                 {"hover", css(withOpacity(s.onSurface, 0.08))},
                 {"selected", css(s.primaryContainer)},
                 {"onSelected", css(s.onPrimaryContainer)},
                 {"s2", px(space2)},
                 {"s4", px(space4)},
                 {"rSmall", px(radiusSmall)}});
}

}  // namespace

// Joins three pieces: the numbered template for sheets, dialogs and errors, the tab and list rules
// from sheetTabsStyleSheet, and the icon button rules filled by name. The arg calls bind before
// the plus signs, so numbered values reach only the first piece.
QString kitStyleSheet(const AppTheme &theme)
{
    const ColorScheme &s = theme.scheme;
    // Each arg call fills the lowest numbers still open, so the order of the calls decides the
    // match, not the place in the text: scrim and surface take %1 and %2, the radius both %3s, and
    // the title size %9 last, though %9 stands above %6. A new value must keep that sequence. In
    // the last piece, "velmora--IconButton" is Qt's spelling of velmora::IconButton, and :pressed
    // follows :hover because a pressed button usually matches both.
    return QStringLiteral(
               "#sheetScrim, #dialogScrim { background: %1; }\n"
               "#bottomSheet { background: %2; border-top-left-radius: %3px; border-top-right-radius: %3px; }\n"
               "#bottomSheetGrip { background: %4; border-radius: %5px; }\n"
               "#dialogTitle { font-size: %9px; font-weight: 600; }\n"
               "#dialogMessage, #stateErrorText { color: %6; }\n"
               "#formError { color: %7; }\n"
               "QPushButton[tone=\"error\"] { background: %7; color: %8; }\n")
        .arg(css(withOpacity(QColor(Qt::black), tokens::scrimOpacity)), css(s.surface)).arg(tokens::sheetRadius)
        .arg(css(s.onSurfaceVariant)).arg(tokens::sheetHandleHeight / 2)
        .arg(css(withOpacity(s.onSurface, 0.78)), css(s.error), css(s.onError))
        .arg(tokens::textTitle)
        + sheetTabsStyleSheet(theme)
        + fillWithTheme(theme,
                        QStringLiteral("velmora--IconButton { background: transparent; border: 2px solid transparent;"
                                       " padding: 6px; border-radius: {rMedium}; }\n"
                                       "velmora--IconButton:focus { border-color: {accent}; }\n"
                                       "velmora--IconButton:hover { background: {hover}; }\n"
                                       "velmora--IconButton:pressed { background: {outlineVariant}; }\n"),
                        {});
}

}  // namespace velmora
