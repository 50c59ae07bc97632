// Full player: video on black whatever the theme.
#include "ui/theme/family_sheets.h"

#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

namespace velmora {

QString playerStyleSheet(const AppTheme &)
{
    return QStringLiteral("#playerPage, #videoFrame { background: %1; }\n"
                          "#playerError { color: %2; padding: %3px; }\n")
        .arg(css(QColor(Qt::black)), css(withOpacity(QColor(Qt::white), 0.9)))
        .arg(tokens::space6);
}

}  // namespace velmora
