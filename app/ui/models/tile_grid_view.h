#pragma once

// A grid of tiles painted by a TileDelegate, usable with the keyboard and a remote: the arrow keys move
// between tiles, Enter, Return, Space, Select or a click activate the tile once, and the focused tile
// grows its ring over 140 ms and scrolls to the middle of the view.

#include <QListView>
#include <QVariantAnimation>

namespace velmora {

class TileGridView : public QListView
{
    Q_OBJECT
public:
    explicit TileGridView(QWidget *parent = nullptr);

    // 0 = plain, 1 = focused; the delegate draws the focused tile's ring with it.
    [[nodiscard]] qreal focusEmphasis() const { return m_emphasis; }

    // Sized to show every tile without scrolling (a handful of profiles), wrapping rows when narrow.
    void setFitsContent(bool fits);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return m_fitsContent; }
    [[nodiscard]] int heightForWidth(int width) const override;

Q_SIGNALS:
    void tileActivated(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    [[nodiscard]] QSize tileSize() const;
    void emphasise(bool on);
    void centre(const QModelIndex &index);

    qreal m_emphasis = 0.0;
    bool m_fitsContent = false;
    QVariantAnimation m_animation;
};

}  // namespace velmora
