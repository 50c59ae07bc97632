/*
 * Wraps a child widget in a focusable frame that takes the keys and clicks in its place and passes
 * them on as one callback. Focus events go to setFocusedState, which animates a single emphasis
 * value between 0 and 1; each step of it repaints, and paintEvent derives the ring's size, glow
 * and opacity from that value alone. Gaining focus also scrolls the enclosing scroll areas. The
 * layout margin keeps the child clear of the ring, which is painted in the space around it.
 */
#include "ui/widgets/focus_ring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {
constexpr int kBorder = 2;
constexpr int kGlow = 6;  // room around the tile for the glow and the 1.04 scale
}

FocusRing::FocusRing(QWidget *child, std::function<void()> onTap, int borderRadius, bool autofocus, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_onTap(std::move(onTap))
    , m_radius(borderRadius)
    , m_autofocus(autofocus)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kGlow + kBorder, kGlow + kBorder, kGlow + kBorder, kGlow + kBorder);
    if (m_child) {
        m_child->setParent(this);
        m_child->setAttribute(Qt::WA_TransparentForMouseEvents);  // the whole area takes the hit
        layout->addWidget(m_child);
    }
    m_animation.setDuration(140);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_emphasis = v.toReal();
        update();
    });
}

void FocusRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_autofocus) {
        // Cleared before the focus is taken, so only the first show does this and a later hide and
        // show leaves the focus where it is.
        m_autofocus = false;
        setFocus(Qt::OtherFocusReason);
    }
}

void FocusRing::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        // A held key taps once: its repeats are still accepted, so they do not travel on to the
        // parent.
        if (!event->isAutoRepeat() && m_onTap)
            m_onTap();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void FocusRing::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this widget receive the matching release; QWidget would ignore it
    // and let it pass to the parent.
    event->accept();
}

void FocusRing::mouseReleaseEvent(QMouseEvent *event)
{
    // The tap happens on release and only inside the widget, so dragging off before letting go
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    event->accept();
}

void FocusRing::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    setFocusedState(true);
}

void FocusRing::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    setFocusedState(false);
}

void FocusRing::setFocusedState(bool focused)
{
    if (!isVisible() || m_focused == focused)
        return;
    m_focused = focused;
    m_animation.stop();
    // Starts from the value on screen, so a change of focus midway does not jump: losing it at 0.6
    // runs from 0.6 down to 0.
    m_animation.setStartValue(m_emphasis);
    m_animation.setEndValue(focused ? 1.0 : 0.0);
    m_animation.start();
    if (focused)
        centreInScrollAreas();
}

void FocusRing::centreInScrollAreas()
{
    for (QWidget *p = parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(p);
        if (!area || !area->widget())
            continue;
        // Measured in the content widget, which moves as a whole when scrolled, so the result does
        // not depend on the current scroll position.
        const QPoint centre = mapTo(area->widget(), rect().center());
        for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
            const bool vertical = bar == area->verticalScrollBar();
            const int viewport = vertical ? area->viewport()->height() : area->viewport()->width();
            // Half a viewport before the centre, held to the bar's range: a centre at 900 in a
            // viewport of 600 gives 600, and one at 100 gives -200, which becomes the minimum.
            const int target = std::clamp((vertical ? centre.y() : centre.x()) - viewport / 2, bar->minimum(), bar->maximum());
            auto *scroll = new QPropertyAnimation(bar, "value", bar);
            scroll->setDuration(220);
            scroll->setEasingCurve(QEasingCurve::OutCubic);
            scroll->setEndValue(target);
            scroll->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
}

void FocusRing::paintEvent(QPaintEvent *)
{
    if (m_emphasis <= 0.0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1.04 scale is drawn as the ring growing into the margin around the tile.
    const qreal grow = 0.02 * m_emphasis * std::min(width(), height());
    const QRectF tile = QRectF(rect()).adjusted(kGlow, kGlow, -kGlow, -kGlow).adjusted(-grow, -grow, grow, grow);
    QColor glow = QColor::fromRgba(0x66FFB088);
    for (int i = kGlow; i > 0; --i) {
        // Drawn from the outside in, growing stronger towards the tile: at full emphasis about
        // 0.03 for i = 6 and 0.17 for i = 1. This replaces the alpha in the colour constant.
        glow.setAlphaF(0.4 * m_emphasis * (1.0 - qreal(i) / (kGlow + 1)) / 2.0);
        painter.setPen(QPen(glow, 2));
        painter.drawRoundedRect(tile.adjusted(-i, -i, i, i), m_radius + i, m_radius + i);
    }
    QColor ring = QColor::fromRgba(0xFFFF6A4A);
    ring.setAlphaF(m_emphasis);
    painter.setPen(QPen(ring, kBorder));
    // A stroke is centred on its path, so moving the path in by half the border keeps the whole
    // stroke inside the tile's edge.
    painter.drawRoundedRect(tile.adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0), m_radius, m_radius);
}

}  // namespace velmora
