#pragma once

// The editor's fixed choices: emoji, colours and rating caps, in the order they are offered. A stored cap
// is its label.

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

namespace velmora {

[[nodiscard]] const QStringList &profileEmojiChoices();
[[nodiscard]] const QList<QRgb> &profileColorChoices();
// "No limit" first (no cap), then the film and television ladders.
[[nodiscard]] const QStringList &ratingCapChoices();
inline const QString kNoRatingLimit = QStringLiteral("No limit");

}  // namespace velmora
