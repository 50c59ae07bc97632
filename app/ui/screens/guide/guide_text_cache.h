#pragma once

// Titles and names of the guide laid out and drawn once, then copied as images: up to two lines in a
// width, the second elided. Blending one small image costs a fraction of drawing its glyphs one by one.
// An entry is found by its text, width, style, colour and pixel density; a text that fits on one line is
// one entry for every width it fits in, so the same title in blocks of other lengths, or in rows a search
// brings into view, is not laid out again. The whole cache is dropped when the fonts change, and entries
// not drawn for a while give way to new ones.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

class QPainter;

namespace velmora {

class GuideTextCache
{
public:
    // Each style stands for one font; the fonts are set together, and setting others drops every entry.
    void setFonts(QList<QFont> fonts);

    struct Lines
    {
        QString first;
        QString second;  // empty when the text takes one line
        qreal lineHeight = 0;
        QImage image;    // both lines in their colour, on a clear ground
        [[nodiscard]] int count() const { return second.isEmpty() ? 1 : 2; }
    };
    // Up to two lines of text in width x height px in the style's font, the second (or the only) elided.
    [[nodiscard]] const Lines &lines(int style, const QString &text, int width, int height, const QColor &color = {},
                                     qreal devicePixelRatio = 1);
    // Draws them from the top of rect (centred in its height when centred is set).
    void draw(QPainter &p, int style, const QString &text, const QRectF &rect, const QColor &color,
              bool centred = false);

    [[nodiscard]] qsizetype size() const { return m_current.size() + m_previous.size(); }

private:
    struct Key
    {
        QString text;
        int width = 0;
        int height = 0;
        int style = 0;
        QRgb color = 0;
        qreal devicePixelRatio = 1;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.text, key.width, key.height, key.style, key.color);
    }

    [[nodiscard]] Lines layOut(const Key &key, qreal advance) const;
    // The text's width on one line in the style's font, measured once.
    [[nodiscard]] qreal advanceOf(int style, const QString &text);

    QList<QFont> m_fonts;
    QHash<std::pair<int, QString>, qreal> m_advances;
    // Two generations: a full current one becomes the previous and the oldest entries go.
    QHash<Key, Lines> m_current;
    QHash<Key, Lines> m_previous;
};

}  // namespace velmora
