/*
 * Hides the old picture during a channel change and keeps the video's obscured flag in step with
 * its own showing and hiding. cover() starts a round: it raises the generation, clears the old
 * logo, shows itself and asks for the new one. lift() ends the round through the video's uncover
 * callback, which hides the cover only if no newer cover() has run.
 */
#include "ui/screens/player/zap_cover.h"

#include "platform/images/image_loader.h"
#include "platform/media/video_surface.h"
#include "ui/theme/theme_tokens.h"

#include <QPainter>
#include <QStyleOption>

namespace velmora {

ZapCover::ZapCover(VideoSurface *video, QWidget *parent)
    : QWidget(parent)
    , m_video(video)
{
    setObjectName(QStringLiteral("playerCover"));
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Defined here, where ImageRequest is complete, as the unique_ptr member needs for its deletion.
ZapCover::~ZapCover() = default;

void ZapCover::cover(const Channel &channel, const std::shared_ptr<ImageLoader> &images)
{
    ++m_generation;
    m_request.reset();
    m_logo = QImage();
    const QString logo = channel.logo.value_or(QString()).trimmed();
    m_source = logo.isEmpty() ? QUrl() : QUrl(logo);
    // Also when a cover still stands: it may be waiting on the video for its lift.
    if (m_video)
        m_video->setObscured(true);
    show();
    update();
    if (!images || !m_source.isValid() || m_source.isEmpty())
        return;
    // Asked for in device pixels: at a ratio of 2 the side doubles, so the logo stays sharp.
    const int side = qRound(tokens::coverLogo * devicePixelRatioF());
    // A logo in memory arrives before request() returns, so a zap back to a channel shows it at once.
    m_request = images->request(m_source, QSize(side, side), [this](const QImage &image) {
        m_logo = image;
        update();
    });
}

void ZapCover::lift()
{
    // Unlike !isVisible(), isHidden() is false while only a parent is hidden, so such a cover is
    // still lifted.
    if (isHidden())
        return;
    if (!m_video) {
        hide();
        return;
    }
    m_video->uncover([self = QPointer<ZapCover>(this), generation = m_generation] {
        if (self && self->m_generation == generation)
            self->hide();
    });
}

void ZapCover::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_video)
        m_video->setObscured(true);
}

void ZapCover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_video)
        m_video->setObscured(false);
}

void ZapCover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (m_logo.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Works in logical pixels: a 200x100 logo fills coverLogo in width and half of it in height,
    // and smaller ones grow too.
    const QSizeF own = m_logo.size() / m_logo.devicePixelRatio();
    const QSizeF shown = own.scaled(QSizeF(tokens::coverLogo, tokens::coverLogo), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), m_logo);
}

}  // namespace velmora
