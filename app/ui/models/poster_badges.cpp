/*
 * Draws the parts of a poster card over a box given by the caller. Separate functions decide
 * whether a count or rating appears and how it reads, and the painting functions do not check that
 * again. The badges change the painter's pen and brush without restoring them, and the shade, bar
 * and placeholder fill square corners, so the caller saves the painter and clips it to the card's
 * shape.
 */
#include "ui/models/poster_badges.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/poster_look.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/provider_glyph.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

using namespace poster_look;

namespace {

void paintGlyph(QPainter &painter, LineGlyph glyph, const QColor &colour, const QRectF &at)
{
    // Rounding outwards to whole pixels can enlarge the icon: a span of 10.5 to 26.5 becomes 10 to
    // 27.
    lineIcon(glyph, colour).paint(&painter, at.toAlignedRect());
}

}  // namespace

bool showsCount(const std::optional<qint64> &count)
{
    // Zero and negative counts are hidden just like a missing one.
    return count && *count >= 1;
}

QString countBadgeText(qint64 count)
{
    return count >= 1000 ? QStringLiteral("999+") : QString::number(count);
}

bool showsRating(const std::optional<double> &rating)
{
    return rating && *rating > 0;
}

QString ratingPillText(double rating)
{
    return QString::number(rating, 'f', 1);
}

void paintShade(QPainter &painter, const QRectF &box)
{
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, Qt::transparent);
    shade.setColorAt(shadeStart, Qt::transparent);
    // Qualified because the local gradient hides the colour of the same name.
    shade.setColorAt(1, QColor::fromRgba(poster_look::shade));
    painter.fillRect(box, shade);
}

void paintCountBadge(QPainter &painter, const QRectF &box, qint64 count, const QFont &base)
{
    QFont font = base;
    font.setPixelSize(tokens::textMinor);
    font.setBold(true);
    const QString text = countBadgeText(count);
    const QFontMetrics metrics(font);
    // The right edge is fixed and the badge grows leftwards: with box.right() 200, inset 8, text
    // 20 wide and countPadX 6 it spans 160 to 192.
    const QRectF badge(box.right() - inset - metrics.horizontalAdvance(text) - 2 * countPadX, box.top() + inset,
                       metrics.horizontalAdvance(text) + 2 * countPadX, metrics.height() + 2 * countPadY);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(countShadow));
    // Drawn first and one pixel lower, so that the badge lies over its own shadow.
    painter.drawRoundedRect(badge.translated(0, 1), countRadius, countRadius);
    painter.setBrush(QColor::fromRgba(kAccentColor));
    painter.drawRoundedRect(badge, countRadius, countRadius);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(badgeText));
    painter.drawText(badge, Qt::AlignCenter, text);
}

void paintSourceBadge(QPainter &painter, const QRectF &box, ProviderKind kind)
{
    const QRectF badge(box.left() + inset, box.top() + inset, sourceIcon + 2 * sourcePad, sourceIcon + 2 * sourcePad);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(sourceBadge));
    painter.drawRoundedRect(badge, sourceRadius, sourceRadius);
    paintGlyph(painter, providerGlyph(kind), QColor::fromRgba(onPicture),
               badge.adjusted(sourcePad, sourcePad, -sourcePad, -sourcePad));
}

void paintRatingPill(QPainter &painter, const QRectF &box, double rating, const QFont &base)
{
    QFont font = base;
    font.setPixelSize(ratingText);
    font.setBold(true);
    const QString text = ratingPillText(rating);
    const QFontMetrics metrics(font);
    const qreal width = starSize + starGap + metrics.horizontalAdvance(text) + 2 * pillPadX;
    // The taller of star and text sets the height, so the pill holds both whichever font is passed
    // in.
    const qreal height = std::max<qreal>(starSize, metrics.height()) + 2 * pillPadY;
    const QRectF pill(box.left() + inset, box.bottom() - inset - height, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(ratingPill));
    painter.drawRoundedRect(pill, pillRadius, pillRadius);
    const QRectF star(pill.left() + pillPadX, pill.center().y() - starSize / 2.0, starSize, starSize);
    paintGlyph(painter, LineGlyph::star, QColor::fromRgba(poster_look::star), star);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(onPicture));
    // The text area is as wide as the text plus one pillPadX, so left alignment leaves that
    // padding free at the right.
    painter.drawText(QRectF(star.right() + starGap, pill.top(), pill.right() - star.right() - starGap, pill.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}

void paintWatchedBar(QPainter &painter, const QRectF &box, double progress)
{
    const QRectF track(box.left(), box.bottom() - poster_look::progress, box.width(), poster_look::progress);
    painter.fillRect(track, QColor::fromRgba(progressTrack));
    // Clamped so the fill stays within the track: on a 200 wide box 0.25 fills 50 and 1.3 fills
    // all 200.
    painter.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * std::clamp(progress, 0.0, 1.0), track.height())),
                     QColor::fromRgba(kAccentColor));
}

void paintPosterPlaceholder(QPainter &painter, const QRectF &box, TmdbKind kind, const QWidget *paintedIn)
{
    const AppColors colors = AppColors::fromScheme(windowThemeOf(paintedIn).scheme);
    painter.fillRect(box, colors.subtleSurface);
    const QRectF icon(box.center().x() - placeholderIcon / 2.0, box.center().y() - placeholderIcon / 2.0,
                      placeholderIcon, placeholderIcon);
    paintGlyph(painter, kind == TmdbKind::tv ? LineGlyph::television : LineGlyph::film, colors.disabledText, icon);
}

}  // namespace velmora
