#include "ui/theme/sheet_text.h"

namespace velmora {

QColor withOpacity(QColor c, double opacity)
{
    c.setAlphaF(opacity);
    return c;
}

QString css(const QColor &c)
{
    return c.alpha() == 255 ? c.name(QColor::HexRgb)
                            : QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

QString fill(QString text, const QList<std::pair<const char *, QString>> &values)
{
    for (const auto &[name, value] : values)
        text.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), value);
    return text;
}

}  // namespace velmora
