// Screen kit: bottom sheets, dialogs, form errors, state views.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

QString kitStyleSheet(const AppTheme &theme)
{
    const ColorScheme &s = theme.scheme;
    return QStringLiteral(
               "#sheetScrim { background: %1; }\n"
               "#bottomSheet { background: %2; border-top-left-radius: %3px; border-top-right-radius: %3px; }\n"
               "#bottomSheetGrip { background: %4; border-radius: %5px; }\n"
               "#confirmDialog { background: %2; }\n"
               "#dialogTitle { font-size: %9px; font-weight: 600; }\n"
               "#dialogMessage, #stateErrorText { color: %6; }\n"
               "#formError { color: %7; }\n"
               "QPushButton[tone=\"error\"] { background: %7; color: %8; }\n")
        .arg(css(withOpacity(QColor(Qt::black), tokens::scrimOpacity)), css(s.surface)).arg(tokens::sheetRadius)
        .arg(css(s.onSurfaceVariant)).arg(tokens::sheetHandleHeight / 2)
        .arg(css(withOpacity(s.onSurface, 0.78)), css(s.error), css(s.onError))
        .arg(tokens::textTitle);
}

}  // namespace velmora
