#pragma once

// A programme block's rounded, bordered box drawn from a cached strip: the box is rendered once, long and at
// the blocks' height, with its antialiased corners and border; a block of any width is then its left part
// and its right end copied unscaled from the strip's edges, with one plain fill inside. A frame of hundreds
// of blocks so draws no antialiased path and scales no image.

#include <QColor>
#include <QPixmap>

class QPainter;
class QRect;

namespace velmora {

class BlockSkin
{
public:
    struct Look
    {
        QColor fill;
        QColor border;
        qreal borderWidth = 1;
        int radius = 0;
        int height = 0;  // boxes of another height take the slow path
        qreal devicePixelRatio = 1;
        bool operator==(const Look &) const = default;
    };

    BlockSkin() = default;
    explicit BlockSkin(const Look &look);

    [[nodiscard]] const Look &look() const { return m_look; }
    void paint(QPainter &p, const QRect &box) const;
    // True when a box of this width covers everything under it but its four corner squares, which are
    // cornerSize() px on a side; otherwise what lies under the whole box shows through.
    [[nodiscard]] bool coversAllButCorners(int width) const;
    [[nodiscard]] int cornerSize() const { return m_corner; }

private:
    void paintShape(QPainter &p, const QRect &box) const;
    void copy(QPainter &p, int x, int y, int sourceX, int sourceY, int w, int h) const;

    Look m_look;
    QPixmap m_strip;  // a box kStripWidth wide and the look's height
    int m_corner = 0;
    bool m_opaqueEdges = false;  // the strip is opaque outside its corner squares
};

}  // namespace velmora
