#include "ui/models/tile_grid_view.h"

#include "ui/theme/theme_tokens.h"

#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace velmora {

namespace {
constexpr int kScrollMs = 220;
}

TileGridView::TileGridView(QWidget *parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("tileGrid"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractItemView::clicked, this, &TileGridView::tileActivated);
    m_animation.setDuration(tokens::focusAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_emphasis = v.toReal();
        viewport()->update();
    });
}

void TileGridView::setFitsContent(bool fits)
{
    m_fitsContent = fits;
    setHorizontalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(fits);
    setSizePolicy(policy);
    updateGeometry();
}

QSize TileGridView::tileSize() const
{
    if (!model() || model()->rowCount() == 0 || !itemDelegate())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return itemDelegate()->sizeHint(option, model()->index(0, 0)) + QSize(spacing(), spacing());
}

QSize TileGridView::sizeHint() const
{
    if (!m_fitsContent)
        return QListView::sizeHint();
    const QSize tile = tileSize();
    const int count = model() ? model()->rowCount() : 0;
    // One spacing of slack: the icon-mode layout wraps a row that fills the width exactly.
    return QSize(count * tile.width() + 2 * spacing() + 2 * frameWidth(), tile.height() + spacing() + 2 * frameWidth());
}

int TileGridView::heightForWidth(int width) const
{
    const QSize tile = tileSize();
    const int count = model() ? model()->rowCount() : 0;
    if (tile.isEmpty() || count == 0)
        return 0;
    const int columns = std::max(1, (width - 2 * spacing() - 2 * frameWidth()) / tile.width());
    const int rows = (count + columns - 1) / columns;
    return rows * tile.height() + spacing() + 2 * frameWidth();
}

void TileGridView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        if (!event->isAutoRepeat() && currentIndex().isValid())
            Q_EMIT tileActivated(currentIndex());
        event->accept();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void TileGridView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
    emphasise(true);
}

void TileGridView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    emphasise(false);
}

void TileGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (!hasFocus() || !current.isValid())
        return;
    m_emphasis = 0.0;
    emphasise(true);
    centre(current);
}

void TileGridView::emphasise(bool on)
{
    m_animation.stop();
    m_animation.setStartValue(m_emphasis);
    m_animation.setEndValue(on ? 1.0 : 0.0);
    m_animation.start();
}

void TileGridView::centre(const QModelIndex &index)
{
    const QRect tile = visualRect(index);
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()}) {
        const bool vertical = bar == verticalScrollBar();
        const int offset = vertical ? tile.center().y() - viewport()->height() / 2
                                    : tile.center().x() - viewport()->width() / 2;
        const int target = std::clamp(bar->value() + offset, bar->minimum(), bar->maximum());
        if (target == bar->value())
            continue;
        auto *scroll = new QPropertyAnimation(bar, "value", bar);
        scroll->setDuration(kScrollMs);
        scroll->setEasingCurve(QEasingCurve::OutCubic);
        scroll->setEndValue(target);
        scroll->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

}  // namespace velmora
