/*
 * Paints the shared pieces of list rows and tiles with the caller's QPainter and holds no state
 * between calls. paintLogo ties several of them together: it asks imageFor for the picture, puts
 * the channel glyph under a logo that is missing or still fading, and leaves the drawing to
 * paintImage. A picture that arrives late and a fade in progress both call update() on the painted
 * widget, and the next paint asks the source again.
 */
#include "ui/models/delegate_painting.h"

#include "ui/models/image_source.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace velmora {

QImage imageFor(ImageSource *source, const QUrl &url, QSize size, const QWidget *paintedIn)
{
    if (!source || url.isEmpty())
        return {};
    QWidget *target = const_cast<QWidget *>(paintedIn);
    // An item view draws its items on its viewport, so that is the widget to update.
    if (auto *view = qobject_cast<QAbstractItemView *>(target))
        target = view->viewport();
    // The callback can run long after this paint, when the widget may be gone; the QPointer then
    // reads null and nothing happens.
    std::optional<QImage> image = source->image(url, size, [target = QPointer<QWidget>(target)] {
        if (target)
            target->update();
    });
    return image.value_or(QImage());
}

QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

void paintPlaceholder(QPainter &painter, const AppTheme &theme, const QRectF &rect, qreal radius, const QString &text)
{
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colors.subtleSurface);
    const QString letter = text.trimmed().left(1).toUpper();
    if (letter.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(int(rect.height() * 0.45));
    font.setBold(true);
    painter.save();
    painter.setFont(font);
    painter.setPen(colors.tertiaryText);
    painter.drawText(rect, Qt::AlignCenter, letter);
    painter.restore();
}

void paintChannelGlyph(QPainter &painter, const QWidget *paintedIn, const QRectF &rect)
{
    const AppColors colors = AppColors::fromScheme(windowThemeOf(paintedIn).scheme);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(rect, tokens::radiusSmall, tokens::radiusSmall);
    painter.fillPath(box, colors.subtleSurface);
    // The screen and its two antennas, in proportion to the box.
    const qreal w = rect.width() * 0.5, h = rect.height() * 0.34;
    // For a 100 by 100 box at the origin the screen is 50 by 34 with its top at 37: 50, less 17,
    // plus 4 to leave room for the antennas, which rise to about 21.7.
    const QRectF screen(rect.center().x() - w / 2, rect.center().y() - h / 2 + rect.height() * 0.04, w, h);
    painter.setPen(QPen(colors.tertiaryText, rect.width() * 0.04));
    painter.drawRoundedRect(screen, rect.width() * 0.05, rect.width() * 0.05);
    const QPointF top(rect.center().x(), screen.top());
    painter.drawLine(top, top + QPointF(-w * 0.22, -h * 0.45));
    painter.drawLine(top, top + QPointF(w * 0.22, -h * 0.45));
    painter.restore();
}

void paintLogo(QPainter &painter, ImageSource *images, const QUrl &url, const QRectF &rect, const QWidget *paintedIn)
{
    const QSize size = rect.size().toSize();
    const QImage image = imageFor(images, url, size, paintedIn);
    // A non-null image implies a non-null source, since imageFor returns a null image without one.
    // The size must equal the one requested, as a source may keep fades per url and size.
    const qreal fade = image.isNull() ? 0.0 : images->fadeIn(url, size);
    if (fade < 1.0)
        paintChannelGlyph(painter, paintedIn, rect);
    if (image.isNull())
        return;
    painter.save();
    painter.setOpacity(fade);
    paintImage(painter, rect, tokens::radiusSmall, image);
    painter.restore();
    if (fade < 1.0) {
        QWidget *target = const_cast<QWidget *>(paintedIn);
        if (auto *view = qobject_cast<QAbstractItemView *>(target))
            target = view->viewport();
        constexpr int kFrameMs = 16;  // the next frame of the fade
        // Each paint during the fade queues the next, so the chain ends by itself once fadeIn
        // reaches 1. target is also the timer's context object, so the call is dropped if the
        // widget is destroyed first.
        if (target)
            QTimer::singleShot(kFrameMs, target, [target, r = rect.toAlignedRect()] { target->update(r); });
    }
}

void paintImage(QPainter &painter, const QRectF &rect, qreal radius, const QImage &image)
{
    painter.save();
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.setClipPath(path);
    // Covers rect and lets the clip cut the excess: a 200 by 100 image in a 100 by 100 rect keeps
    // its size and loses 50 at the left and right.
    const QSizeF scaled = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(rect.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    painter.drawImage(target, image);
    painter.restore();
}

QRectF paintRowCard(QPainter &painter, const AppTheme &theme, const QRect &row, bool selected, bool hovered)
{
    using namespace tokens;
    const QRectF card = QRectF(row).adjusted(space1, 1, -space1, -1);
    QPainterPath path;
    path.addRoundedRect(card, radiusMedium, radiusMedium);
    if (selected)
        painter.fillPath(path, theme.scheme.primaryContainer);
    else if (hovered)
        painter.fillPath(path, AppColors::fromScheme(theme.scheme).subtleSurface);
    return card;
}

void paintFocusRing(QPainter &painter, const AppTheme &theme, const QRectF &tile, qreal radius, qreal emphasis)
{
    if (emphasis <= 0.0)
        return;
    constexpr int glowWidth = tokens::focusGlow;
    constexpr int border = tokens::focusRingWidth;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Without this a brush left by earlier painting, such as a badge's, would fill the whole tile.
    painter.setBrush(Qt::NoBrush);
    // The 1.04 scale shows as the ring growing into the margin around the tile.
    const qreal grow = 0.02 * emphasis * std::min(tile.width(), tile.height());
    const QRectF ring = tile.adjusted(-grow, -grow, grow, grow);
    QColor glow = theme.focusColor;
    const qreal glowAlpha = glow.alphaF();
    for (int i = glowWidth; i > 0; --i) {
        // The outermost outline comes first and alpha rises inwards: with a glowWidth of 4 the
        // factors are 0.2, 0.4, 0.6 and 0.8.
        glow.setAlphaF(glowAlpha * emphasis * (1.0 - qreal(i) / (glowWidth + 1)));
        painter.setPen(QPen(glow, 2));
        painter.drawRoundedRect(ring.adjusted(-i, -i, i, i), radius + i, radius + i);
    }
    QColor accent = theme.accent;
    accent.setAlphaF(emphasis);
    painter.setPen(QPen(accent, border));
    const qreal half = border / 2.0;
    painter.drawRoundedRect(ring.adjusted(half, half, -half, -half), radius, radius);
    painter.restore();
}

}  // namespace velmora
