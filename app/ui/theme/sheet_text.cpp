/*
 * Turns theme colours and size tokens into style-sheet text. A sheet builder hands over a template
 * with named placeholders; fillWithTheme() adds the shared names to the caller's own, and fill()
 * substitutes them all, with css() giving each colour its CSS form. Nothing is kept between calls,
 * so a new theme means building the text again.
 */
#include "ui/theme/sheet_text.h"

#include "ui/theme/theme_tokens.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

namespace velmora {

QColor withOpacity(QColor c, double opacity)
{
    c.setAlphaF(opacity);
    return c;
}

QString css(const QColor &c)
{
    // The hex form carries no alpha, so it serves opaque colours alone; an outline at 0.35 opacity
    // comes out as rgba(r,g,b,0.350).
    return c.alpha() == 255 ? c.name(QColor::HexRgb)
                            : QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

int pillRadius(int verticalPadding, int border)
{
    // Font metrics need a GUI application; without one the token is the answer.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return tokens::radiusPill;
    const int line = QFontMetrics(QGuiApplication::font()).height();
    // A 17 px line with padding 8 and border 1 gives (17 + 18) / 2 = 17; a 20 px line gives 19,
    // which the token caps at 18.
    return std::min(tokens::radiusPill, (line + 2 * (verticalPadding + border)) / 2);
}

QString fill(QString text, const QList<std::pair<const char *, QString>> &values)
{
    // Pairs are applied in order to the whole text, so a value holding a later {name} is expanded
    // too. A name without a pair stays in the sheet as written.
    for (const auto &[name, value] : values)
        text.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), value);
    return text;
}

QString fillWithTheme(const AppTheme &theme, QString text, QList<std::pair<const char *, QString>> values)
{
    using namespace tokens;
    const ColorScheme &s = theme.scheme;
    const AppColors colors = AppColors::fromScheme(s);
    const auto px = [](int v) { return QString::number(v) + QStringLiteral("px"); };
    // fill() replaces each name at its first entry, so the caller's values come first.
    values += {{"surface", css(s.surface)},
               {"onSurface", css(s.onSurface)},
               {"outline", css(s.outline)},
               {"outlineVariant", css(s.outlineVariant)},
               {"field", css(s.surfaceContainer)},
               {"hover", css(colors.subtleSurface)},
               {"primaryContainer", css(s.primaryContainer)},
               {"onPrimaryContainer", css(s.onPrimaryContainer)},
               {"accent", css(theme.accent)},
               {"track", css(withOpacity(s.outline, 0.35))},
               {"tertiaryText", css(colors.tertiaryText)},
               {"body", px(textBody)},
               {"caption", px(textCaption)},
               {"s2", px(space2)},
               {"s3", px(space3)},
               {"rSmall", px(radiusSmall)},
               {"rMedium", px(radiusMedium)}};
    return fill(std::move(text), values);
}

}  // namespace velmora
