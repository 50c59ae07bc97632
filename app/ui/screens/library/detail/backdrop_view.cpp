/*
 * Paints artwork in three layers over the whole widget: a fill, the picture once it has arrived,
 * then a vertical gradient. The loader's callback only stores the image and asks for a repaint, so
 * paintEvent() draws from whatever m_picture holds at that moment.
 */
#include "ui/screens/library/detail/backdrop_view.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/detail_tokens.h"

#include <QLinearGradient>
#include <QPainter>

namespace velmora {

namespace {

// Loaded once at a size that fills wide windows, so a resize never asks again.
constexpr QSize kRequestSize(1280, 720);

}  // namespace

BackdropView::BackdropView(std::shared_ptr<ImageLoader> images, Shade shade, QWidget *parent)
    : QWidget(parent)
    , m_images(std::move(images))
    , m_shade(shade)
{
    setObjectName(QStringLiteral("detailBackdrop"));
    // Tells Qt not to erase the background first, so each paint must cover every pixel; the
    // fillRect() over rect() at the start of paintEvent() does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BackdropView::setSource(const QUrl &url)
{
    if (url == m_source)
        return;
    m_source = url;
    // Dropped here and not in load(), which returns early for an empty URL and would leave the old
    // picture showing.
    m_picture = QImage();
    m_request.reset();
    load();
    update();
}

void BackdropView::load()
{
    if (!m_images || m_source.isEmpty())
        return;
    m_request = m_images->request(m_source, kRequestSize, [this](const QImage &image) {
        m_picture = image;  // null: failed, the fill stays
        update();
    });
}

void BackdropView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

void BackdropView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor::fromRgba(tokens::detailBackdropFill));
    if (!m_picture.isNull()) {
        // A 1280x720 picture in an 800x600 view scales to about 1067x600; the left offset is then
        // about -133, so both sides lose the same amount.
        const QSizeF shown = QSizeF(m_picture.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown),
                          m_picture);
    }
    const QColor page = m_shade == Shade::toPage ? windowThemeOf(this).pageBackground
                                                 : QColor::fromRgba(tokens::detailArtworkShade);
    QLinearGradient shade(0, 0, 0, height());
    QColor clear = page;
    // The bottom stop's colour at zero alpha: from 45 % down only the opacity grows.
    clear.setAlphaF(0.0);
    QColor half = QColor::fromRgba(tokens::detailArtworkShade);
    half.setAlphaF(0.35);
    shade.setColorAt(0.0, half);
    shade.setColorAt(0.45, clear);
    shade.setColorAt(1.0, page);
    painter.fillRect(rect(), shade);
}

}  // namespace velmora
