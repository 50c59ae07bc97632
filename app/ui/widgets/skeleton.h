#pragma once

// Shimmering placeholders shown while content loads: the highlight sweeps left to right every 1200 ms.

#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace velmora {

class Skeleton : public QWidget
{
    Q_OBJECT
public:
    // No width: as wide as the layout allows.
    Skeleton(std::optional<int> width, int height, int borderRadius, QWidget *parent = nullptr);

    [[nodiscard]] qreal phase() const { return m_phase; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_radius;
    qreal m_phase = 0.0;
    QVariantAnimation m_animation;
};

// Rows of a 40 x 40 block beside two bars.
class SkeletonList : public QWidget
{
public:
    explicit SkeletonList(int rows = 10, QWidget *parent = nullptr);
};

// Poster-shaped (2:3) tiles at most 160 wide. Its height follows the width it is given (height for width),
// so a grid laid out while hidden never asks for the room of a stale width.
class SkeletonGrid : public QWidget
{
public:
    explicit SkeletonGrid(int tiles = 18, QWidget *parent = nullptr);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] int columnsFor(int width) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutTiles();
    QList<Skeleton *> m_tiles;
};

// One 7:3 banner.
class SkeletonHero : public QWidget
{
public:
    explicit SkeletonHero(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Skeleton *m_banner;
};

}  // namespace velmora
