#pragma once

// The editor's fixed choices: emoji, colours and rating caps, in the order they are offered. A stored cap
// is its label.

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

[[nodiscard]] const QStringList &profileEmojiChoices();
[[nodiscard]] const QList<QRgb> &profileColorChoices();
// "No limit" first (no cap), then the film and television ladders.
[[nodiscard]] const QStringList &ratingCapChoices();
// The choices at or below a ceiling, in the same order; every choice when there is none.
[[nodiscard]] QStringList ratingCapChoicesUpTo(const std::optional<QString> &ceiling);
inline const QString kNoRatingLimit = QStringLiteral("No limit");

}  // namespace velmora
