/*
 * Paints a channel row from the model's roles plus a guide looked up through a callback at paint
 * time. paint() works from back to front: card, divider, logo, text block, star and play mark,
 * focus ring. The text block is measured before it is drawn, because it is centred vertically and
 * its number of lines depends on the guide. The logo animates itself: while an image is fading in,
 * each paint asks for the next one.
 */
#include "ui/screens/live/live_channel_delegate.h"

#include "ui/models/channel_list_model.h"
#include "ui/models/delegate_painting.h"
#include "ui/screens/live/home_rows.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"

#include "ui/models/image_source.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QTimer>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

using namespace tokens;

constexpr int kLogo = 40;
// Fixed for all rows, so a row keeps its height when its guide arrives or changes.
constexpr int kRowHeight = kLogo + 2 * space3 + space1;
constexpr int kStar = space6;
constexpr int kBar = 2;

// Draws "NOW"/"NEXT" in a small tinted box at left; returns the box's right edge.
int paintBadge(QPainter &painter, const QString &text, const QColor &colour, int left, int top, int height)
{
    QFont font = painter.font();
    font.setPixelSize(textCaption - 3);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const QRect box(left, top + 1, metrics.horizontalAdvance(text) + space2, height - 2);
    QColor fill = colour;
    fill.setAlphaF(0.18);
    QPainterPath path;
    path.addRoundedRect(box, space1, space1);
    painter.fillPath(path, fill);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
    // QRect::right() is the last pixel inside the box: left 100 and width 40 give 139. Callers add
    // their own gap.
    return box.right();
}

}  // namespace

const QWidget *themeSource(const QWidget *widget)
{
    // A style-sheet background (the transparent list) leaves a palette that reads as dark; the window's
    // palette tells the theme in force.
    return widget ? widget->window() : nullptr;
}

void paintChannelGlyph(QPainter &painter, const QWidget *widget, const QRectF &rect)
{
    const AppColors colors = AppColors::of(themeSource(widget));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(rect, radiusSmall, radiusSmall);
    painter.fillPath(box, colors.subtleSurface);
    // The proportions follow the rect. For 40 by 40 the screen is 20 by 13.6 and sits 1.6 below
    // the centre, which leaves room for the two antenna lines that rise about 6.1 above it and
    // spread 4.4 to each side.
    const qreal w = rect.width() * 0.5, h = rect.height() * 0.34;
    const QRectF screen(rect.center().x() - w / 2, rect.center().y() - h / 2 + rect.height() * 0.04, w, h);
    QPen pen(colors.tertiaryText, 1.6);
    painter.setPen(pen);
    painter.drawRoundedRect(screen, 2, 2);
    const QPointF top(rect.center().x(), screen.top());
    painter.drawLine(top, top + QPointF(-w * 0.22, -h * 0.45));
    painter.drawLine(top, top + QPointF(w * 0.22, -h * 0.45));
    painter.restore();
}

void paintLogo(QPainter &painter, ImageSource *images, const QUrl &url, const QRectF &rect, const QWidget *paintedIn)
{
    const QSize size = rect.size().toSize();
    const QImage image = imageFor(images, url, size, paintedIn);
    // images is dereferenced here only when an image came back; a missing one counts as fully
    // faded out.
    const qreal fade = image.isNull() ? 0.0 : images->fadeIn(url, size);
    // The glyph stays underneath until the image is opaque, so the logo fades in over it and not
    // over a bare card.
    if (fade < 1.0)
        paintChannelGlyph(painter, paintedIn, rect);
    // No repaint is scheduled for a missing image, so a glyph alone does not keep the timer below
    // running.
    if (image.isNull())
        return;
    painter.save();
    painter.setOpacity(fade);
    paintImage(painter, rect, radiusSmall, image);
    painter.restore();
    // Each unfinished fade books one repaint about a frame later, and that paint books the next
    // until the fade reaches 1. An item view draws its rows on the viewport, so the viewport has
    // to be updated, in whose coordinates the rect is given. Passing target as the timer's context
    // drops the call if the widget is destroyed first.
    if (fade < 1.0) {
        QWidget *target = const_cast<QWidget *>(paintedIn);
        if (auto *view = qobject_cast<QAbstractItemView *>(target))
            target = view->viewport();
        if (target)
            QTimer::singleShot(16, target, [target, r = rect.toAlignedRect()] { target->update(r); });
    }
}

// The image source is a raw pointer that is not deleted here, so it must outlive the painting. An
// empty guide callback is allowed: guideFor() then returns no programmes and rows fall back to the
// group.
LiveChannelDelegate::LiveChannelDelegate(ImageSource *images, GuideLookup guide, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_images(images)
    , m_guide(std::move(guide))
{
}

// Counted from the right edge: the margin, the play mark, a gap, then the star. It depends on the
// row alone, so a caller that passes the same rect as paint() gets exactly the place where the
// star is drawn.
QRect LiveChannelDelegate::starRect(const QRect &row)
{
    return QRect(row.right() - space4 - 2 * kStar - space1, row.center().y() - kStar / 2, kStar, kStar);
}

QSize LiveChannelDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The width falls back to columnNarrow while the option carries no usable rect.
    return QSize(option.rect.width() > 0 ? option.rect.width() : columnNarrow, kRowHeight);
}

void LiveChannelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = themeAt(themeSource(option.widget));
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRectF card = paintRowCard(*painter, theme, row, option.state & QStyle::State_Selected,
                                     option.state & QStyle::State_MouseOver);
    // The divider between rows.
    painter->setPen(QPen(colors.subtleBorder, 1));
    // The half pixel centres the 1 px line on the row's last pixel line, which keeps it sharp
    // under antialiasing. It starts where the text column starts.
    painter->drawLine(QPointF(row.left() + space4 + kLogo + space3, row.bottom() + 0.5),
                      QPointF(row.right() - space4, row.bottom() + 0.5));

    const QRectF logo(row.left() + space4, row.center().y() - kLogo / 2.0, kLogo, kLogo);
    paintLogo(*painter, m_images, index.data(ChannelListModel::LogoRole).toUrl(), logo, option.widget);

    const QRect star = starRect(row);
    const QRect play(star.right() + space1, star.top(), kStar, kStar);
    const int left = int(logo.right()) + space3;
    // The text column ends space3 before the star, and the texts are elided to it so that they
    // cannot run into the icons.
    const int width = star.left() - space3 - left;
    const bool selected = option.state & QStyle::State_Selected;

    QFont nameFont = option.font;
    nameFont.setPixelSize(textBody);
    nameFont.setWeight(QFont::DemiBold);
    QFont lineFont = option.font;
    lineFont.setPixelSize(textCaption);
    QFont nextFont = lineFont;
    nextFont.setPixelSize(textCaption - 1);
    const QFontMetrics nameMetrics(nameFont), lineMetrics(lineFont), nextMetrics(nextFont);

    const RowGuide guide = guideFor(index);
    const QString group = index.data(ChannelListModel::GroupRole).toString();
    const bool hasGuide = guide.now || guide.next;
    const QDateTime now = QDateTime::currentDateTime();
    // No bar for a programme that lasts under a second or ends before it starts; secsTo() also
    // gives 0 when a time is invalid.
    const bool bar = guide.now && guide.now->start.secsTo(guide.now->stop) >= 1;

    // These branches must mirror the drawing below, or the block sits off centre. With a name of
    // 20, a NOW line of 16, a bar of 2 + 2 and a NEXT line of 15 the block is 55 high, so around a
    // centre of 100 it starts at 100 - 27 = 73.
    int contentHeight = nameMetrics.height();
    if (hasGuide) {
        if (guide.now)
            contentHeight += lineMetrics.height() + (bar ? kBar + 2 : 0);
        if (guide.next)
            contentHeight += nextMetrics.height();
    } else if (!group.isEmpty()) {
        contentHeight += lineMetrics.height();
    }
    int y = row.center().y() - contentHeight / 2;

    painter->setFont(nameFont);
    painter->setPen(selected ? theme.scheme.onPrimaryContainer : colors.primaryText);
    painter->drawText(QRect(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    y += nameMetrics.height();

    const QColor neutral = colors.tertiaryText;
    if (hasGuide) {
        if (guide.now) {
            const int badgeRight = paintBadge(*painter, QStringLiteral("NOW"), theme.accent, left, y, lineMetrics.height());
            const int textLeft = badgeRight + space1 + 2;
            painter->setFont(lineFont);
            painter->setPen(theme.accent);
            // The title gets what the badge leaves of the column: left 100, width 200 and textLeft
            // 145 leave 155 px, ending at 300 like the name.
            painter->drawText(QRect(textLeft, y, left + width - textLeft, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              lineMetrics.elidedText(guide.now->title, Qt::ElideRight, left + width - textLeft));
            y += lineMetrics.height();
            if (bar) {
                // The bar has a free pixel above and below, which is the 2 added to its height. A
                // progress of 0.25 fills 50 px of a 200 px track. It moves on only when the row is
                // repainted.
                const QRectF track(left, y + 1, width, kBar);
                painter->fillRect(track, colors.subtleSurface);
                painter->fillRect(QRectF(track.left(), track.top(), track.width() * programmeProgress(*guide.now, now), kBar),
                                  theme.accent);
                y += kBar + 2;
            }
        }
        // With no current programme y still stands just below the name, so NEXT moves up into that
        // place.
        if (guide.next) {
            const int badgeRight = paintBadge(*painter, QStringLiteral("NEXT"), neutral, left, y, nextMetrics.height());
            const int textLeft = badgeRight + space1 + 2;
            painter->setFont(nextFont);
            painter->setPen(colors.secondaryText);
            painter->drawText(QRect(textLeft, y, left + width - textLeft, nextMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              nextMetrics.elidedText(guide.next->title, Qt::ElideRight, left + width - textLeft));
        }
    } else if (!group.isEmpty()) {
        painter->setFont(lineFont);
        painter->setPen(colors.tertiaryText);
        painter->drawText(QRect(left, y, width, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          lineMetrics.elidedText(group, Qt::ElideRight, width));
    }

    const bool favourite = index.data(ChannelListModel::FavouriteRole).toBool();
    QFont iconFont = option.font;
    iconFont.setPixelSize(textTitle);
    painter->setFont(iconFont);
    painter->setPen(favourite ? theme.accent : colors.tertiaryText);
    painter->drawText(star, Qt::AlignCenter, favourite ? QStringLiteral("★") : QStringLiteral("☆"));
    iconFont.setPixelSize(textBody);
    painter->setFont(iconFont);
    painter->setPen(colors.tertiaryText);
    painter->drawText(play, Qt::AlignCenter, QStringLiteral("▶"));

    // Drawn last so that nothing in the row covers the ring.
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(*painter, theme, card, radiusMedium, 1.0);
    painter->restore();
}

}  // namespace velmora
