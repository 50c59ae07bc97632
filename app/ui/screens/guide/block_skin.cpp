#include "ui/screens/guide/block_skin.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Wider blocks repeat the strip's straight middle.
constexpr int kStripWidth = 1024;

}  // namespace

BlockSkin::BlockSkin(const Look &look)
    : m_look(look)
    , m_corner(int(std::ceil(look.radius + look.borderWidth)))
{
    const qreal dpr = look.devicePixelRatio;
    m_strip = QPixmap(int(std::ceil(kStripWidth * dpr)), int(std::ceil(look.height * dpr)));
    m_strip.setDevicePixelRatio(dpr);
    m_strip.fill(Qt::transparent);
    {
        QPainter p(&m_strip);
        paintShape(p, QRect(0, 0, kStripWidth, look.height));
    }
    // A translucent fill or a border that does not fill whole pixels lets the ground show through.
    const QImage strip = m_strip.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int corner = int(std::ceil(m_corner * dpr));
    m_opaqueEdges = !strip.isNull();
    for (int y = 0; y < strip.height() && m_opaqueEdges; ++y) {
        const bool cornerRow = y < corner || y >= strip.height() - corner;
        const auto *line = reinterpret_cast<const QRgb *>(strip.constScanLine(y));
        const int from = cornerRow ? corner : 0;
        const int to = cornerRow ? strip.width() - corner : strip.width();
        m_opaqueEdges = std::all_of(line + from, line + to, [](QRgb pixel) { return qAlpha(pixel) == 255; });
    }
}

bool BlockSkin::coversAllButCorners(int width) const
{
    return m_opaqueEdges && width >= 2 * m_corner + 1;
}

void BlockSkin::paintShape(QPainter &p, const QRect &box) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_look.border, m_look.borderWidth));
    p.setBrush(m_look.fill);
    const qreal half = m_look.borderWidth / 2;
    p.drawRoundedRect(QRectF(box).adjusted(half, half, -half, -half), m_look.radius, m_look.radius);
    p.restore();
}

void BlockSkin::copy(QPainter &p, int x, int y, int sourceX, int sourceY, int w, int h) const
{
    // Source rectangles are in the strip's device pixels.
    const qreal d = m_look.devicePixelRatio;
    p.drawPixmap(QRectF(x, y, w, h), m_strip, QRectF(sourceX * d, sourceY * d, w * d, h * d));
}

void BlockSkin::paint(QPainter &p, const QRect &box) const
{
    const int c = m_corner;
    const int w = box.width();
    const int h = box.height();
    if (w < 2 * c + 1 || h != m_look.height || m_strip.isNull()) {
        // A programme of a few minutes: the rare path draws the shape itself.
        paintShape(p, box);
        return;
    }
    const int l = box.left();
    const int t = box.top();
    const int bottom = h - c;
    const int end = kStripWidth - c;
    // The top and bottom edges with the left corners, then the straight middle as often as needed.
    int done = 0;
    while (done < w - c) {
        const int from = done == 0 ? 0 : c;
        const int n = std::min(w - c - done, end - from);
        copy(p, l + done, t, from, 0, n, c);
        copy(p, l + done, t + bottom, from, bottom, n, c);
        done += n;
    }
    copy(p, l + w - c, t, end, 0, c, c);
    copy(p, l + w - c, t + bottom, end, bottom, c, c);
    copy(p, l, t + c, 0, c, c, h - 2 * c);
    copy(p, l + w - c, t + c, end, c, c, h - 2 * c);
    p.fillRect(QRect(l + c, t + c, w - 2 * c, h - 2 * c), m_look.fill);
}

}  // namespace velmora
