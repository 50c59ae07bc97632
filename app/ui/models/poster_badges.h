#pragma once

// The parts of the poster card painted over its picture: the unwatched count, the source badge, the
// rating pill, the watched bar and the placeholder of a title without a picture.

#include "data/sources/provider_kind.h"
#include "data/tmdb/tmdb_records.h"

#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

namespace velmora {

// Which badges a tile shows, and their texts.
[[nodiscard]] bool showsCount(const std::optional<qint64> &count);
[[nodiscard]] QString countBadgeText(qint64 count);  // "999+" from 1000
[[nodiscard]] bool showsRating(const std::optional<double> &rating);
[[nodiscard]] QString ratingPillText(double rating);  // one decimal: 7.84 -> "7.8"

void paintShade(QPainter &painter, const QRectF &box);
void paintCountBadge(QPainter &painter, const QRectF &box, qint64 count, const QFont &base);
void paintSourceBadge(QPainter &painter, const QRectF &box, ProviderKind kind);
void paintRatingPill(QPainter &painter, const QRectF &box, double rating, const QFont &base);
void paintWatchedBar(QPainter &painter, const QRectF &box, double progress);
void paintPosterPlaceholder(QPainter &painter, const QRectF &box, TmdbKind kind, const QWidget *paintedIn);

}  // namespace velmora
