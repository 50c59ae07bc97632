/*
 * Three small widgets paint themselves with QPainter and take their sizes from the theme tokens.
 * Each setter stores the new state and calls update(), so the next paintEvent draws from the
 * stored members and the theme of that moment. The chip and the swatch don't change their chosen
 * state on a click: the owner listens for the click and calls setChosen on the ones that change.
 */
#include "ui/screens/profiles/profile_editor_parts.h"

#include "ui/screens/profiles/avatar_image.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"

#include <QPainter>

namespace velmora {

using namespace tokens;

namespace {

// The colour is taken by value, so the caller's stays as it was; the opacity replaces any alpha it
// had instead of multiplying it.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

// Keyboard focus on a painted control: the theme's accent ring just inside its bounds.
void paintFocus(QPainter &p, const QWidget *w, const QRectF &shape, bool round)
{
    if (!w->hasFocus())
        return;
    p.setPen(QPen(themeAt(w).accent, focusRingWidth));
    p.setBrush(Qt::NoBrush);
    const QRectF ring = shape.adjusted(1, 1, -1, -1);
    if (round)
        p.drawEllipse(ring);
    else
        p.drawRoundedRect(ring, radiusSmall, radiusSmall);
}

}  // namespace

AvatarPreview::AvatarPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("profilePreview"));
    setFixedSize(sizeHint());
}

QSize AvatarPreview::sizeHint() const
{
    return QSize(2 * profilePreviewRadius, 2 * profilePreviewRadius);
}

// The name hides QWidget::show(), so a call on this type needs all three arguments;
// setVisible(true) still shows the widget.
void AvatarPreview::show(const QString &emoji, const QColor &color, const QString &avatarPath)
{
    m_emoji = emoji;
    m_color = color;
    m_avatarPath = avatarPath;
    update();
}

// Loads the picture at the disc's diameter instead of testing the path for text, so a path whose
// image comes back null counts as no avatar.
bool AvatarPreview::showsAvatar() const
{
    return !avatarImage(m_avatarPath, 2 * profilePreviewRadius).isNull();
}

void AvatarPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(0, 0, 2 * profilePreviewRadius, 2 * profilePreviewRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(faded(m_color, previewOpacity));
    p.drawEllipse(disc);
    // The tinted disc is already down, so it backs either face. True ends the painting here, and
    // the emoji is drawn only otherwise.
    if (paintAvatarCircle(p, m_avatarPath, disc.center(), profilePreviewRadius))
        return;
    QFont font = this->font();
    font.setPixelSize(profilePreviewEmoji);
    p.setFont(font);
    p.setPen(AppColors::of(this).primaryText);
    p.drawText(disc, Qt::AlignCenter, m_emoji);
}

EmojiChip::EmojiChip(const QString &emoji, QWidget *parent)
    : QAbstractButton(parent)
    , m_emoji(emoji)
{
    setObjectName(QStringLiteral("emojiChip"));
    // Has Qt repaint the chip when the pointer enters or leaves; paintEvent reads underMouse() and
    // would otherwise show a stale hover.
    setAttribute(Qt::WA_Hover);
    setAccessibleName(emoji);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

QSize EmojiChip::sizeHint() const
{
    return QSize(emojiChip, emojiChip);
}

void EmojiChip::setChosen(bool chosen, const QColor &color)
{
    m_chosen = chosen;
    m_color = color;
    update();
}

void EmojiChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = themeAt(this).scheme;
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_chosen) {
        p.setBrush(faded(m_color, chosenChipOpacity));
        p.setPen(QPen(m_color, chosenChipBorder));
    } else {
        p.setBrush(scheme.surfaceContainerHigh);
        p.setPen(QPen(scheme.outline, 1));
    }
    p.drawRoundedRect(box, radiusMedium, radiusMedium);
    // The hover veil goes over the fill but under the glyph, so the emoji keeps its full colour.
    if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(faded(scheme.onSurface, 0.08));
        p.drawRoundedRect(box, radiusMedium, radiusMedium);
    }
    QFont font = this->font();
    font.setPixelSize(emojiChipGlyph);
    p.setFont(font);
    p.setPen(scheme.onSurface);
    p.drawText(box, Qt::AlignCenter, m_emoji);
    paintFocus(p, this, box, false);
}

ColorSwatch::ColorSwatch(QRgb color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setObjectName(QStringLiteral("colorSwatch"));
    setAccessibleName(QColor::fromRgba(color).name());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

QSize ColorSwatch::sizeHint() const
{
    return QSize(colorSwatch, colorSwatch);
}

void ColorSwatch::setChosen(bool chosen)
{
    m_chosen = chosen;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = themeAt(this).scheme;
    const qreal ring = m_chosen ? selectedRing : 1;
    // A pen straddles its path, so half its width is taken off each side: a ring of 1 insets by
    // 0.5 and its outer edge meets the widget's bounds.
    const QRectF disc = QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
    p.setBrush(QColor::fromRgba(m_color));
    p.setPen(QPen(m_chosen ? scheme.onSurface : scheme.outline, ring));
    p.drawEllipse(disc);
    // Keeps the focus ring clear of the border: with a border of 1 the shape is inset by 2, and
    // paintFocus draws 1 further in, at 3.
    paintFocus(p, this, QRectF(rect()).adjusted(ring + 1, ring + 1, -ring - 1, -ring - 1), true);
}

}  // namespace velmora
