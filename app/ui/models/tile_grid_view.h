#pragma once

// A grid of tiles painted by a TileDelegate, usable with the keyboard and a remote: the arrow keys move
// between tiles, Enter, Return, Space, Select or a click activate the tile once, and the focused tile
// grows its ring over 140 ms and scrolls to the middle of the view. Holding a tile (or the right button)
// is its long press; the tile under the pointer grows over 160 ms. A grid that fits its content inside a
// page's scroll area scrolls that area to the focused tile.

#include <QListView>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QVariantAnimation>

namespace velmora {

class TileGridView : public QListView
{
    Q_OBJECT
public:
    explicit TileGridView(QWidget *parent = nullptr);

    // 0 = plain, 1 = focused; the delegate draws the focused tile's ring with it.
    [[nodiscard]] qreal focusEmphasis() const { return m_emphasis; }
    // 0..1 for the tile under the pointer, 0 for the rest.
    [[nodiscard]] qreal hoverEmphasis(const QModelIndex &index) const;
    // A single row scrolled sideways (a rail) instead of wrapped rows.
    void setSingleRow(bool single);

    // Sized to show every tile without scrolling (a handful of profiles), wrapping rows when narrow.
    void setFitsContent(bool fits);

    // How long the focused tile's ring grows and its centring scroll takes (a television page is slower).
    void setFocusTiming(int emphasisMs, int scrollMs);
    // Gaining focus or moving it also scrolls every scroll area around the view, so the focused tile sits in
    // the middle of the page as well as of its rail.
    void setCentresInPage(bool centres) { m_centresInPage = centres; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return m_fitsContent; }
    [[nodiscard]] int heightForWidth(int width) const override;

Q_SIGNALS:
    void tileActivated(const QModelIndex &index);
    void tileLongPressed(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    [[nodiscard]] QSize tileSize() const;
    void emphasise(bool on);
    void centre(const QModelIndex &index);
    void hover(const QModelIndex &index);
    void revealInPage(const QModelIndex &index);

    qreal m_emphasis = 0.0;
    bool m_fitsContent = false;
    bool m_centresInPage = false;
    int m_scrollMs;
    QVariantAnimation m_animation;
    QPersistentModelIndex m_hovered;
    qreal m_hover = 0.0;
    QVariantAnimation m_hoverAnimation;
    QPersistentModelIndex m_pressed;
    QTimer m_longPress;
    bool m_longPressFired = false;
};

}  // namespace velmora
