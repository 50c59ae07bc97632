#pragma once

// What the style-sheet builders share: colours written as CSS, and named {placeholders}, which read better in a
// sheet than %1..%20.

#include <QColor>
#include <QList>
#include <QString>

#include <utility>

namespace velmora {

[[nodiscard]] QColor withOpacity(QColor c, double opacity);
[[nodiscard]] QString css(const QColor &c);
// Replaces every {name} by its value.
[[nodiscard]] QString fill(QString text, const QList<std::pair<const char *, QString>> &values);

}  // namespace velmora
