/*
 * Shows one image at a time, moving from a placeholder to the picture or to a failed state.
 * setSource drops what belonged to the previous address and calls load, which does nothing until
 * the widget is visible and has a size; showEvent and resizeEvent therefore call it again. The
 * loader's callback sets the state and the opacity, and paintEvent draws from those two.
 */
#include "ui/widgets/image_view.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

ImageView::ImageView(std::shared_ptr<ImageLoader> loader, Fit fit, QWidget *parent)
    : QWidget(parent)
    , m_loader(std::move(loader))
    , m_fit(fit)
{
    setObjectName(QStringLiteral("imageView"));
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    m_fade.setDuration(tokens::imageFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toReal();
        update();
    });
}

void ImageView::setSource(const QUrl &url)
{
    // The state is tested too, so that a first call with an empty address still moves from Empty
    // to Failed.
    if (url == m_source && m_state != State::Empty)
        return;
    m_source = url;
    m_request.reset();
    m_image = QImage();
    m_requestedSize = QSize();
    m_fade.stop();
    setState(url.isEmpty() ? State::Failed : State::Loading);
    load();
    update();
}

// Asks for the image at the size it is shown, once the widget has one; a hit in memory shows at once,
// without the fade, so scrolling back to a row does not flash.
void ImageView::load()
{
    if (m_source.isEmpty() || !m_loader || m_state == State::Loaded || m_request || !isVisible())
        return;
    // In device pixels, so the image is sharp on a dense screen: a widget of 100 x 150 at a ratio
    // of 2 asks for 200 x 300.
    const QSize size = this->size() * devicePixelRatioF();
    if (size.isEmpty())
        return;
    m_requestedSize = size;
    m_requesting = true;
    m_request = m_loader->request(m_source, size, [this](const QImage &image) {
        m_image = image;
        if (image.isNull()) {
            setState(State::Failed);
        } else {
            setState(State::Loaded);
            // Still set only when the callback runs before request() has returned.
            if (m_requesting) {
                m_opacity = 1.0;
            } else {
                m_opacity = 0.0;
                m_fade.start();
            }
        }
        update();
    });
    m_requesting = false;
}

void ImageView::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void ImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    load();
}

void ImageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect(), tokens::radiusMedium, tokens::radiusMedium);
    painter.setClipPath(clip);
    const ColorScheme &scheme = activeTheme().scheme;
    // The placeholder stays underneath during the fade and is left out at full opacity, so nothing
    // shows behind a fitted logo.
    if (m_state != State::Loaded || m_opacity < 1.0)
        painter.fillPath(clip, scheme.surfaceContainerHigh);
    if (m_state != State::Loaded || m_image.isNull())
        return;
    const QSizeF own = m_image.size() / m_image.devicePixelRatio();
    // An image of 100 x 50 in a box of 60 x 60 becomes 120 x 60 when covering, starting at x = -30
    // with its sides clipped, and 60 x 30 when contained, starting at y = 15.
    const QSizeF shown = own.scaled(size(), m_fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.setOpacity(m_opacity);
    painter.drawImage(target, m_image);
}

}  // namespace velmora
