// Every scroll bar in the application, horizontal and vertical: a thin rounded thumb on a clear track,
// no arrows. The wheel, Shift+wheel and the keys do most of the scrolling; the thumb says where the view is
// and can still be dragged.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

QString scrollBarStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // The rules select the class alone: a rule under a parent's name misses the bars a scroll area polished
    // before that name was set.
    return fill(QStringLiteral(
                    "QScrollBar:vertical { background: transparent; border: none; width: {bar}; margin: 0px; }\n"
                    "QScrollBar:horizontal { background: transparent; border: none; height: {bar}; margin: 0px; }\n"
                    "QScrollBar::handle { background: {thumb}; border: none; border-radius: {radius};"
                    " margin: {inset}; }\n"
                    "QScrollBar::handle:vertical { min-height: {minLength}; }\n"
                    "QScrollBar::handle:horizontal { min-width: {minLength}; }\n"
                    "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: {thumbHover}; }\n"
                    "QScrollBar::add-line, QScrollBar::sub-line { background: none; border: none;"
                    " width: 0px; height: 0px; }\n"
                    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n"
                    "QAbstractScrollArea::corner { background: transparent; border: none; }\n"),
                {{"thumb", css(theme.scrollThumb)},
                 {"thumbHover", css(theme.scrollThumbHover)},
                 {"bar", px(scrollBarThickness)},
                 {"inset", px(scrollThumbInset)},
                 {"radius", px(roundRadius(scrollBarThickness - 2 * scrollThumbInset))},
                 {"minLength", px(space8)}});
}

}  // namespace velmora
