/*
 * Draws a resume bar over a poster of fixed size. setProgress() asks for a repaint only when the
 * fraction changes, and paintEvent() then adds the track and its filled part.
 */
#include "ui/screens/library/detail/detail_poster.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/detail_tokens.h"
#include "ui/theme/poster_look.h"
#include "ui/theme/theme_tokens.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

namespace velmora {

DetailPoster::DetailPoster(std::shared_ptr<ImageLoader> images, QSize size, QWidget *parent)
    : ImageView(std::move(images), Fit::Cover, parent)
{
    setObjectName(QStringLiteral("detailPoster"));
    setFixedSize(size);
}

void DetailPoster::setProgress(double fraction)
{
    if (fraction == m_progress)
        return;
    m_progress = fraction;
    update();
}

void DetailPoster::paintEvent(QPaintEvent *event)
{
    // The base class goes first; in the other order the picture would cover the bar.
    ImageView::paintEvent(event);
    if (m_progress <= 0)
        return;
    // Inset from the rounded edge: flush with it, the dark track read as a line hanging below the picture.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int inset = tokens::space2;
    const int bar = tokens::detailPosterBar;
    const QRectF track(inset, height() - inset - bar, width() - 2 * inset, bar);
    const qreal radius = bar / 2.0;
    painter.setBrush(QColor::fromRgba(poster_look::progressTrack));
    painter.drawRoundedRect(track, radius, radius);
    QPainterPath clip;
    clip.addRoundedRect(track, radius, radius);
    // The filled part is a plain rectangle, and the clip gives it the track's rounded ends. On a
    // track 200 wide, 0.25 fills 50 with a straight right edge; a fraction above 1 fills the whole
    // track.
    painter.setClipPath(clip);
    painter.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * std::clamp(m_progress, 0.0, 1.0), track.height())),
                     QColor::fromRgba(kAccentColor));
}

}  // namespace velmora
