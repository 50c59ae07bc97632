#include "ui/screens/library/detail/detail_poster.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/detail_tokens.h"
#include "ui/theme/poster_look.h"
#include "ui/theme/theme_tokens.h"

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
    ImageView::paintEvent(event);
    if (m_progress <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), tokens::radiusMedium, tokens::radiusMedium);
    painter.setClipPath(clip);
    const QRectF track(0, height() - tokens::detailPosterBar, width(), tokens::detailPosterBar);
    painter.fillRect(track, QColor::fromRgba(poster_look::progressTrack));
    painter.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * m_progress, track.height())),
                     QColor::fromRgba(kAccentColor));
}

}  // namespace velmora
