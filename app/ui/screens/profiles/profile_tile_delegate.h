#pragma once

// Paints the "Who's watching?" tiles: a profile's tile (its colour, its face, its name, the current one
// ringed, the "Edit" pencil in manage mode) and the "Add profile" tile, which is the row whose id is
// kAddTileId. Tiles are painted, never widgets; the screen hit-tests the pencil with editButtonRect.

#include <QStyledItemDelegate>

namespace velmora {

inline const QString kAddTileId = QStringLiteral(":add");

class ProfileTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ProfileTileDelegate(bool manage, QObject *parent = nullptr);

    void setCurrentId(const QString &id) { m_currentId = id; }
    [[nodiscard]] const QString &currentId() const { return m_currentId; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The tile's box inside the item's rectangle, and the pencil in its top-right corner.
    [[nodiscard]] static QRectF boxRect(const QRect &itemRect);
    [[nodiscard]] static QRect editButtonRect(const QRect &itemRect);

private:
    void paintProfileTile(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                          const QRectF &box) const;
    void paintAddTile(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                      const QRectF &box) const;

    bool m_manage;
    QString m_currentId;
};

}  // namespace velmora
