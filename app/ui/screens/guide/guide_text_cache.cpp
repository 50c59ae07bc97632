#include "ui/screens/guide/guide_text_cache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <optional>

namespace velmora {

namespace {

// Enough for the blocks and names of a few screens, so scrolling back finds them drawn.
constexpr qsizetype kTextGeneration = 1024;
// The width and height of an entry whose text fits on one line.
constexpr int kWholeLine = -1;

}  // namespace

void GuideTextCache::setFonts(QList<QFont> fonts)
{
    if (fonts == m_fonts)
        return;
    m_fonts = std::move(fonts);
    m_current.clear();
    m_previous.clear();
    m_advances.clear();
}

qreal GuideTextCache::advanceOf(int style, const QString &text)
{
    std::pair<int, QString> key(style, text);
    if (const auto it = m_advances.constFind(key); it != m_advances.cend())
        return *it;
    if (m_advances.size() >= 4 * kTextGeneration)
        m_advances.clear();
    const qreal advance = QFontMetricsF(m_fonts.at(style)).horizontalAdvance(text);
    m_advances.insert(std::move(key), advance);
    return advance;
}

GuideTextCache::Lines GuideTextCache::layOut(const Key &key, qreal advance) const
{
    const QFont &font = m_fonts.at(key.style);
    const QFontMetricsF fm(font);
    Lines out;
    out.lineHeight = fm.height();
    const auto finish = [&](const QString &first, const QString &second, std::optional<qreal> measured = {}) {
        out.first = first;
        out.second = second;
        const qreal width = measured ? *measured
                                     : std::max(fm.horizontalAdvance(first),
                                                second.isEmpty() ? 0.0 : fm.horizontalAdvance(second));
        const QSizeF size(std::ceil(width) + 1, std::ceil(out.count() * out.lineHeight));
        out.image = QImage((size * key.devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        out.image.setDevicePixelRatio(key.devicePixelRatio);
        out.image.fill(Qt::transparent);
        QPainter p(&out.image);
        p.setFont(font);
        p.setPen(QColor::fromRgba(key.color));
        p.drawText(QPointF(0, fm.ascent()), first);
        if (!second.isEmpty())
            p.drawText(QPointF(0, out.lineHeight + fm.ascent()), second);
        return out;
    };
    const QString &text = key.text;
    if (key.width == kWholeLine)
        return finish(text, {}, advance);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(key.width);
    const int firstLength = line.textLength();
    layout.endLayout();
    const QString rest = text.mid(firstLength).trimmed();
    if (key.height < 2 * out.lineHeight || rest.isEmpty())
        return finish(fm.elidedText(text, Qt::ElideRight, key.width), {});
    // A first word wider than the block would overrun it: it is elided like the second line.
    return finish(fm.elidedText(text.left(firstLength).trimmed(), Qt::ElideRight, key.width),
                  fm.elidedText(rest, Qt::ElideRight, key.width));
}

const GuideTextCache::Lines &GuideTextCache::lines(int style, const QString &text, int width, int height,
                                                   const QColor &color, qreal devicePixelRatio)
{
    const qreal advance = advanceOf(style, text);
    // What fits is laid out alike in any width it fits in.
    const bool whole = advance <= width;
    Key key{text, whole ? kWholeLine : width, whole ? kWholeLine : height, style, color.rgba(), devicePixelRatio};
    if (const auto it = m_current.constFind(key); it != m_current.cend())
        return *it;
    if (m_current.size() >= kTextGeneration) {
        m_previous = std::move(m_current);
        m_current.clear();
    }
    if (const auto old = m_previous.constFind(key); old != m_previous.cend())
        return *m_current.insert(std::move(key), *old);
    Lines laid = layOut(key, advance);
    return *m_current.insert(std::move(key), std::move(laid));
}

void GuideTextCache::draw(QPainter &p, int style, const QString &text, const QRectF &rect, const QColor &color,
                          bool centred)
{
    if (rect.width() <= 1 || text.isEmpty())
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const Lines &l = lines(style, text, int(rect.width()), int(rect.height()), color, dpr);
    qreal y = rect.top();
    if (centred)
        y += (rect.height() - l.count() * l.lineHeight) / 2;
    // Whole pixels keep the glyphs as sharp as drawn.
    p.drawImage(QPointF(std::round(rect.left()), std::round(y)), l.image);
}

}  // namespace velmora
