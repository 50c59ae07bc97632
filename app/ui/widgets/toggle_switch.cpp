/*
 * Paints a fixed-size on/off button in the colours of its window's theme. QAbstractButton holds
 * the checked state and flips it; the painting here only reads it.
 */
#include "ui/widgets/toggle_switch.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/sheet_text.h"
#include "ui/theme/theme_tokens.h"

#include <QPainter>

namespace velmora {

namespace {
constexpr int kTrackWidth = 40;
constexpr int kTrackHeight = 22;
constexpr int kKnobInset = 3;
}  // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("toggleSwitch"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    // Room for the focus ring is reserved on both sides at all times, so gaining focus changes
    // neither the size nor the track.
    const int ring = 2 * tokens::focusRingWidth;
    return {kTrackWidth + ring, kTrackHeight + ring};
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = windowThemeOf(this);
    const ColorScheme &s = theme.scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(tokens::focusRingWidth, tokens::focusRingWidth,
                                                 -tokens::focusRingWidth, -tokens::focusRingWidth);
    const qreal radius = track.height() / 2;
    if (hasFocus()) {
        p.setPen(QPen(theme.accent, tokens::focusRingWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius + 1, radius + 1);
    }
    QColor fill = isChecked() ? s.primary : s.surfaceContainerHigh;
    QColor knob = isChecked() ? s.onPrimary : s.outline;
    // Disabled colours replace both on and off colours, so only the knob's side still tells the
    // state.
    if (!isEnabled()) {
        fill = withOpacity(s.onSurface, 0.12);
        knob = withOpacity(s.onSurface, 0.38);
    }
    // Only an enabled switch that is off gets an outline.
    p.setPen(isChecked() || !isEnabled() ? Qt::NoPen : QPen(s.outline, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);
    const qreal diameter = track.height() - 2 * kKnobInset;
    // At the hinted size the track is 40 by 22, so the knob is 22 - 2 * 3 = 16 across. Its left
    // edge lies 3 from the track's left when off and 40 - 3 - 16 = 21 when on.
    const qreal x = isChecked() ? track.right() - kKnobInset - diameter : track.left() + kKnobInset;
    p.setPen(Qt::NoPen);
    p.setBrush(knob);
    p.drawEllipse(QRectF(x, track.top() + kKnobInset, diameter, diameter));
}

}  // namespace velmora
