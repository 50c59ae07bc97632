/*
 * Paints shimmering placeholder boxes and arranges them as a list, a poster grid or a banner. Each
 * Skeleton runs its own looping animation, whose value becomes m_phase and triggers a repaint. The
 * list relies on Qt layouts, while the grid and the banner place their children by hand in
 * resizeEvent, so their sizes are provisional until the first resize.
 */
#include "ui/widgets/skeleton.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Mixes each channel, alpha included, in a straight line: t = 0 gives a and t = 1 gives b. With t
// = 0.06, a channel going from 0.20 towards 0.90 becomes 0.242.
QColor blend(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// The shapes of what is coming: a channel row's logo and two text bars, a poster, a banner.
constexpr int kTitleBar = 180, kTitleBarHeight = 14;
constexpr int kDetailBar = 100, kDetailBarHeight = 10;
// The grid treats this width as an upper bound and keeps the 2:3 shape.
constexpr int kPosterWidth = 160, kPosterHeight = 240;
constexpr int kHeroRadius = 16;

}  // namespace

using namespace tokens;

Skeleton::Skeleton(std::optional<int> width, int height, int borderRadius, QWidget *parent)
    : QWidget(parent)
    , m_radius(borderRadius)
{
    // Without a width the box expands to what its layout offers; the height is fixed either way.
    if (width)
        setFixedWidth(*width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(1200);
    // -1 repeats without end, one sweep every 1200 ms.
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_phase = v.toReal();
        update();
    });
    m_animation.start();
}

void Skeleton::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = activeTheme().scheme;
    // A scheme may leave the container colour unset; the plain surface stands in then.
    const QColor base = scheme.surfaceContainerHigh.isValid() ? scheme.surfaceContainerHigh : scheme.surface;
    const QColor highlight = blend(base, scheme.onSurface, 0.06);
    // Alignment -1..1 spans the box; the gradient runs from 2v-1 to 2v+1.
    const qreal w = width();
    const qreal from = (2 * m_phase - 1 + 1) / 2 * w, to = (2 * m_phase + 1 + 1) / 2 * w;
    // After the shift the highlight lies at m_phase * w. For w = 200 and a phase of 0.25 the
    // gradient runs from -50 to 150 with its peak at 50. Both ends are the base colour, so the
    // area beyond them stays plain.
    QLinearGradient gradient(from - w / 2, 0, to - w / 2, 0);
    gradient.setColorAt(0.0, base);
    gradient.setColorAt(0.5, highlight);
    gradient.setColorAt(1.0, base);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), m_radius, m_radius);
    painter.fillPath(path, base);
    painter.fillPath(path, gradient);
}

SkeletonList::SkeletonList(int rows, QWidget *parent)
    : QWidget(parent)
{
    auto *list = new QVBoxLayout(this);
    list->setContentsMargins(space4, space2, space4, space2);
    list->setSpacing(space3);
    for (int i = 0; i < rows; ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(space3);
        row->addWidget(new Skeleton(channelLogo, channelLogo, radiusSmall, this));
        auto *bars = new QVBoxLayout;
        bars->setSpacing(space2);
        bars->addWidget(new Skeleton(kTitleBar, kTitleBarHeight, radiusSmall, this));
        bars->addWidget(new Skeleton(kDetailBar, kDetailBarHeight, radiusSmall, this));
        row->addLayout(bars);
        // Holds the bars to the left at their fixed widths.
        row->addStretch();
        list->addLayout(row);
    }
    list->addStretch();
}

SkeletonGrid::SkeletonGrid(int tiles, QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth, and the rows would get no
    // matching height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (int i = 0; i < tiles; ++i)
        m_tiles << new Skeleton(kPosterWidth, kPosterHeight, radiusMedium, this);
}

namespace {

constexpr int kGridInset = space3, kGridGap = space3;

// The one result that both the height calculation and the placing of tiles rely on.
struct GridShape
{
    int columns, tileWidth, tileHeight;
};

// Rounds the column count up, so tiles shrink to fit and don't exceed the poster width. If the gap
// were 12, an available 520 would give (520 + 12 + 171) / 172 = 4 columns of (520 - 36) / 4 = 121
// by 181. The lower bounds of 1 keep very narrow widths from producing a zero divisor or an empty
// tile.
GridShape gridShapeFor(int width)
{
    const int available = std::max(1, width - 2 * kGridInset);
    const int step = kPosterWidth + kGridGap;
    const int columns = std::max(1, (available + kGridGap + step - 1) / step);
    const int tileWidth = std::max(1, (available - (columns - 1) * kGridGap) / columns);
    return {columns, tileWidth, tileWidth * 3 / 2};
}

}  // namespace

int SkeletonGrid::columnsFor(int width) const
{
    return gridShapeFor(width).columns;
}

// Must use the same shape as layoutTiles, or the reserved height and the tiles part ways.
int SkeletonGrid::heightForWidth(int width) const
{
    // A hidden page of a stack asks for no room of its own.
    if (isHidden() || m_tiles.isEmpty())
        return 0;
    const GridShape shape = gridShapeFor(width);
    // Rounds up for a part-filled last row: 10 tiles in 4 columns make 13 / 4 = 3 rows, with two
    // gaps between them.
    const int rows = (int(m_tiles.size()) + shape.columns - 1) / shape.columns;
    return 2 * kGridInset + rows * shape.tileHeight + (rows - 1) * kGridGap;
}

// The width at which gridShapeFor returns exactly four columns of full-width posters. The height
// follows heightForWidth, so it is 0 while the grid is hidden.
QSize SkeletonGrid::sizeHint() const
{
    constexpr int columns = 4;
    const int width = 2 * kGridInset + columns * kPosterWidth + (columns - 1) * kGridGap;
    return {width, heightForWidth(width)};
}

void SkeletonGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

// Fills row by row: with 4 columns, tile 5 goes to row 1, column 1. Fixing the size again replaces
// the constructor's size.
void SkeletonGrid::layoutTiles()
{
    const GridShape shape = gridShapeFor(width());
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / shape.columns, column = i % shape.columns;
        m_tiles[i]->setFixedSize(shape.tileWidth, shape.tileHeight);
        m_tiles[i]->move(kGridInset + column * (shape.tileWidth + kGridGap),
                         kGridInset + row * (shape.tileHeight + kGridGap));
    }
}

// The banner's height here is only a start value; resizeEvent sets the real size.
SkeletonHero::SkeletonHero(QWidget *parent)
    : QWidget(parent)
    , m_banner(new Skeleton(std::nullopt, kDetailBar, kHeroRadius, this))
{
}

// Keeps the banner at 7:3 inside the side margins: 700 wide gives 300 high. Multiplying before
// dividing avoids losing the fraction to integer division.
void SkeletonHero::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = std::max(0, width() - 2 * space4);
    m_banner->setFixedSize(w, w * 3 / 7);
    m_banner->move(space4, 0);
    // Child widgets outside a layout don't claim room themselves, so the height is claimed here.
    // At an unchanged width the value repeats, so a resize it causes settles.
    setMinimumHeight(m_banner->height() + space4);
}

}  // namespace velmora
