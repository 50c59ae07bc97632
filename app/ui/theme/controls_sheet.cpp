// Qt's stock controls as the theme draws them wherever a screen does not name them: dialogs on a raised
// surface, flat tool buttons, outlined combo boxes.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

QString controlsStyleSheet(const AppTheme &theme)
{
    using namespace tokens;
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    return fillWithTheme(
        theme,
        QStringLiteral(
            // A window over a page of its own colour would look cut out of it, with no frame around.
            "QDialog { background: {raised}; border: 1px solid {raisedBorder}; }\n"
            "QToolButton { background: transparent; border: 2px solid transparent; border-radius: {rMedium}; }\n"
            "QToolButton:hover { background: {hover}; }\n"
            "QToolButton:pressed { background: {outlineVariant}; }\n"
            "QToolButton:focus { border: 2px solid {accent}; border-radius: {rMedium}; }\n"
            // Left to the base style, the drop-down keeps its arrow (a styled one draws none); on a clear
            // background the base style's bevel around it vanishes too.
            "QComboBox { background: transparent; color: {onSurface}; border: 1px solid {outlineVariant};"
            " border-radius: {rSmall}; padding: {s1} {s2}; }\n"
            "QComboBox:focus { border-color: {accent}; }\n"
            "QComboBox QAbstractItemView { background: {raised}; color: {onSurface}; border: 1px solid {raisedBorder};"
            " outline: none; selection-background-color: {primaryContainer}; selection-color: {onPrimaryContainer}; }\n"),
        {{"raised", css(theme.raisedSurface)},
         {"raisedBorder", css(theme.raisedBorder)},
         {"s1", px(space1)}});
}

}  // namespace velmora
