/*
 * Paints a pill-shaped button whose appearance is blended by a single number, m_emphasis, running
 * from 0 without focus to 1 with it. Focus events start m_animation, whose ticks store the new
 * value and ask for a repaint. The size, fill, ink and ring are then derived from that value, so
 * they stay in step. Measuring and painting share contentWidth(), which keeps the reserved size
 * and the drawn content in agreement. Activation keys are handled here on key-down, while other
 * keys go to the base class.
 */
#include "ui/screens/tv/tv_button.h"

#include "ui/models/delegate_painting.h"
#include "ui/screens/tv/tv_paint.h"
#include "ui/theme/tv_look.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

using namespace tv_look;

bool isActivationKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

// The delegated constructor leaves m_glyph empty, so the size hint has to be announced again once
// the icon is known.
TvButton::TvButton(Look look, LineGlyph glyph, const QString &label, QWidget *parent)
    : TvButton(look, label, parent)
{
    m_glyph = glyph;
    updateGeometry();
}

TvButton::TvButton(Look look, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    setText(label);
    setAccessibleName(label);
    // At rest this look hides its label, so the tooltip carries the text for mouse users.
    if (look == Look::chrome)
        setToolTip(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_animation.setDuration(look == Look::hero || look == Look::heroPrimary ? heroButtonMs : chromeButtonMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_emphasis = v.toReal();
        if (m_look == Look::chrome)
            updateGeometry();   // the pill opens to show its label
        update();
    });
}

// The width of icon, gap and label without padding. For the chrome look the part after the icon
// grows with m_emphasis: with a gap of 8 and a label of 60, an emphasis of 0.5 adds 34 to the
// icon. paintEvent centres the content by this same value.
int TvButton::contentWidth() const
{
    const QFontMetrics metrics(pixelFont(font(), textButton, QFont::DemiBold));
    const int label = metrics.horizontalAdvance(text());
    if (!m_glyph)
        return label;
    if (m_look == Look::chrome)
        return buttonIcon + int((buttonGap + label) * m_emphasis);
    return buttonIcon + buttonGap + label;
}

QSize TvButton::sizeHint() const
{
    if (m_look == Look::chrome) {
        // Closed, the square leaves (chromeButton - buttonIcon) / 2 on each side of the icon. This
        // adds what is missing up to buttonPadX on both sides, in proportion to m_emphasis, so the
        // padding widens together with the label.
        const int open = int((buttonPadX - (chromeButton - buttonIcon) / 2) * 2 * m_emphasis);
        return {std::max(chromeButton, chromeButton - buttonIcon + contentWidth() + open), chromeButton};
    }
    // The last term reserves half of buttonGlow on each side, the same inset by which paintEvent
    // narrows the pill.
    return {contentWidth() + 2 * buttonPadX + 2 * buttonGlow / 2, buttonHeight};
}

QColor TvButton::fill() const
{
    const QColor accentColour = tvColour(accent);
    switch (m_look) {
    case Look::heroPrimary: return mixColours(tvColour(onPage), accentColour, m_emphasis);
    case Look::hero: return mixColours(tvColour(faintFill), accentColour, m_emphasis);
    case Look::chrome: return mixColours(QColor(Qt::transparent), accentColour, m_emphasis);
    // Focused, the accent brightens under its ring, so the focus reads at a glance from across the room.
    case Look::filled: return mixColours(accentColour, tvColour(onPage), 0.25 * m_emphasis);
    case Look::outlined:
    case Look::text: return mixColours(QColor(Qt::transparent), tvColour(faintFill), m_emphasis);
    }
    return accentColour;
}

QColor TvButton::content() const
{
    // Tested before the look, so a disabled button has the same muted ink whatever its look or
    // emphasis.
    if (!isEnabled())
        return tvColour(thinBorder);
    switch (m_look) {
    case Look::heroPrimary:
    case Look::filled: return tvColour(onAccent);
    case Look::hero:
    case Look::chrome: return mixColours(tvColour(onPage), tvColour(onAccent), m_emphasis);
    case Look::outlined:
    case Look::text: return tvColour(onPage);
    }
    return tvColour(onPage);
}

void TvButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_look == Look::chrome ? 0 : buttonGlow / 2.0;
    const QRectF pill = QRectF(rect()).adjusted(inset, 0, -inset, 0);
    const qreal radius = pill.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(pill, radius, radius);
    const bool ringed = m_look == Look::filled || m_look == Look::outlined || m_look == Look::text;
    if (m_emphasis > 0 && m_look != Look::chrome) {
        // The glow: a few widening, fading outlines of the pill.
        QColor glowColour = tvColour(glow);
        // At full emphasis the strokes are 2, 4 and 6 wide with alphas of 0.22, 0.11 and about
        // 0.07. They come before the fill, so an opaque fill covers their inner halves and the
        // glow shows outside the pill.
        for (int i = 1; i <= 3; ++i) {
            glowColour.setAlphaF(0.22 * m_emphasis / i);
            p.setPen(QPen(glowColour, i * 2.0));
            p.drawPath(shape);
        }
    }
    p.fillPath(shape, fill());
    if (m_look == Look::outlined || ringed) {
        const QColor border = m_look == Look::outlined ? tvColour(thinBorder) : QColor(Qt::transparent);
        const QColor focusBorder = m_look == Look::filled ? tvColour(onPage) : tvColour(accent);
        // The whole ring inside the pill, where nothing clips it.
        const qreal half = ringWidth / 2.0;
        QPainterPath ring;
        ring.addRoundedRect(pill.adjusted(half, half, -half, -half), radius - half, radius - half);
        // The filled and text looks have a transparent resting border, so their ring only appears
        // as emphasis rises; the outlined look keeps a thin line at rest.
        p.setPen(QPen(mixColours(border, focusBorder, m_emphasis), m_emphasis > 0 ? ringWidth : 1));
        p.drawPath(ring);
    }
    if (underMouse() && isEnabled()) {
        QColor hover = tvColour(onPage);
        hover.setAlphaF(0.08);
        p.fillPath(shape, hover);
    }
    const QColor ink = content();
    const QFont font = pixelFont(this->font(), textButton, QFont::DemiBold);
    const int width = contentWidth();
    qreal x = pill.center().x() - width / 2.0;
    if (m_glyph) {
        p.save();
        p.translate(x, pill.center().y() - buttonIcon / 2.0);
        // The glyph is drawn in units of kLineGlyphGrid and scaled to buttonIcon. The surrounding
        // save and restore keep that scale away from the label.
        p.scale(buttonIcon / qreal(kLineGlyphGrid), buttonIcon / qreal(kLineGlyphGrid));
        drawLineGlyph(p, *m_glyph, ink, LineWeight::bar);
        p.restore();
        x += buttonIcon + buttonGap;
    }
    const bool showsLabel = m_look != Look::chrome || m_emphasis > 0.5 || !m_glyph;
    if (showsLabel) {
        p.setFont(font);
        QColor labelInk = ink;
        // The label fades in during the second half of the opening, when there is more room for
        // it: an emphasis of 0.5 gives alpha 0, 0.75 gives 0.5 and 1 gives 1.
        if (m_look == Look::chrome)
            labelInk.setAlphaF(std::clamp((m_emphasis - 0.5) * 2.0, 0.0, 1.0));
        p.setPen(labelInk);
        const QRectF label(x, pill.top(), pill.right() - x, pill.height());
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

// Repeats of a held key are accepted without a click, so they neither act again nor travel on to
// the parent widget.
void TvButton::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event->key())) {
        event->accept();
        if (!event->isAutoRepeat() && isEnabled())
            click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// The press did not reach the base class, so its release is kept back as well; otherwise the base
// would see half of a key stroke.
void TvButton::keyReleaseEvent(QKeyEvent *event)
{
    if (isActivationKey(event->key())) {
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void TvButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    emphasise(true);
    Q_EMIT focused();
}

void TvButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    emphasise(false);
}

// The hover tint is painted from underMouse(), so the pointer's arrival and departure both need a
// repaint.
void TvButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void TvButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

// Starts from the present emphasis instead of from 0 or 1, so a quick change of focus turns round
// without a jump. Losing focus at 0.4 runs from 0.4 down to 0, over the full duration.
void TvButton::emphasise(bool on)
{
    m_animation.stop();
    m_animation.setStartValue(m_emphasis);
    m_animation.setEndValue(on ? 1.0 : 0.0);
    m_animation.start();
}

}  // namespace velmora
