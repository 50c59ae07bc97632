#pragma once

// What the style-sheet builders share: colours written as CSS, and named {placeholders}, which read better in a
// sheet than %1..%20.

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QList>
#include <QString>

#include <utility>

namespace velmora {

[[nodiscard]] QColor withOpacity(QColor c, double opacity);
[[nodiscard]] QString css(const QColor &c);
// The roundest corner a one-line button of the application's font keeps: Qt draws square corners once the
// radius passes half the height. Never more than the pill token.
[[nodiscard]] int pillRadius(int verticalPadding, int border = 0);
// Replaces every {name} by its value.
[[nodiscard]] QString fill(QString text, const QList<std::pair<const char *, QString>> &values);
// fill() with the names every screen family's rules use (surfaces, outlines, accent, secondary texts, the body and
// caption sizes, spacing 2 and 3, the small and medium radii) taken from theme; a name in values wins.
[[nodiscard]] QString fillWithTheme(const AppTheme &theme, QString text,
                                    QList<std::pair<const char *, QString>> values);

}  // namespace velmora
