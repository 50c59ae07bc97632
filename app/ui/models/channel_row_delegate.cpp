/*
 * Draws a channel row from the model's roles and from optional lookups for guide, end mark and
 * playing state. Painting goes from the card and divider to the logo, the text and the end of the
 * row, and the two rect helpers give both the limit of the text and the place of what ends the
 * row. A playing lookup turns the row into a picker's row; without it, a mark lookup replaces the
 * star. The text painters first add up the heights of their lines, then draw downwards from a
 * centred start, so both passes must agree on which lines exist.
 */
#include "ui/models/channel_row_delegate.h"

#include "data/player/live_guide_filter.h"
#include "data/player/live_tv.h"
#include "ui/models/channel_list_model.h"
#include "ui/models/delegate_painting.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_glyphs.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

using namespace tokens;

constexpr int kCompactRowHeight = channelLogo + 2 * space3;
constexpr int kFullRowHeight = kCompactRowHeight + space1;
constexpr int kMark = space6;  // the star's and the play mark's square

// Sizes are in pixels, like the layout they must fit; family and style stay those of the base
// font.
QFont sizedFont(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The group, with the model's now/next text after it.
QString groupLine(const QModelIndex &index)
{
    const QString group = index.data(ChannelListModel::GroupRole).toString();
    const QString nowNext = index.data(ChannelListModel::NowNextRole).toString();
    // Either part may be empty, and the dot goes in only between two texts.
    if (group.isEmpty())
        return nowNext;
    return nowNext.isEmpty() ? group : group + QStringLiteral(" · ") + nowNext;
}

// "NOW"/"NEXT" in a small tinted box at left, then the title; one line of the given height.
void paintGuideLine(QPainter &painter, const QString &badge, const QColor &badgeColour, const QString &title,
                    const QColor &titleColour, const QFont &font, const QRect &line)
{
    // Only size and weight are replaced, so the badge keeps the family of whatever font the
    // painter holds. The painter's font and pen are left changed on return, so later drawing has
    // to set its own.
    const QFont badgeFont = sizedFont(painter.font(), textBadge, QFont::Bold);
    const QFontMetrics badgeMetrics(badgeFont);
    // The badge is centred in the box, which leaves half of space2 on either side of it; one pixel
    // stays free above and below.
    const QRect box(line.left(), line.top() + 1, badgeMetrics.horizontalAdvance(badge) + space2, line.height() - 2);
    QColor fill = badgeColour;
    fill.setAlphaF(0.18);
    QPainterPath path;
    path.addRoundedRect(box, space1, space1);
    painter.fillPath(path, fill);
    painter.setFont(badgeFont);
    painter.setPen(badgeColour);
    painter.drawText(box, Qt::AlignCenter, badge);
    // The title gets what the badge leaves. If the box ends at 39, the gap is 8 and the line ends
    // at 299, the text starts at 47 and is 252 wide, so its last pixel is 298, inside the line.
    const QRect text(box.right() + space2, line.top(), line.right() - box.right() - space2, line.height());
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(titleColour);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(title, Qt::ElideRight, text.width()));
}

void paintRowGlyph(QPainter &painter, LineGlyph glyph, const QColor &colour, const QRectF &at)
{
    // The glyph is drawn in its own grid units. Moving before scaling keeps the offset in row
    // pixels, and the restore stops the transform from reaching the next drawing.
    painter.save();
    painter.translate(at.topLeft());
    painter.scale(at.width() / kLineGlyphGrid, at.height() / kLineGlyphGrid);
    drawLineGlyph(painter, glyph, colour, LineWeight::regular);
    painter.restore();
}

}  // namespace

// Default options give a compact row with no lookups: the star at the end and the model's own text
// under the name.
ChannelRowDelegate::ChannelRowDelegate(ImageSource *images, QObject *parent)
    : ChannelRowDelegate(images, Options{}, parent)
{
}

ChannelRowDelegate::ChannelRowDelegate(ImageSource *images, Options options, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_images(images)
    , m_options(std::move(options))
{
}

QRect ChannelRowDelegate::starRect(const QRect &row) const
{
    // A full row moves the star in by kMark + space1, the room in which paintMarks puts the play
    // mark. The text column ends relative to this rect, so a change here moves that as well.
    const int right = row.right() - space4 - (m_options.compact ? 0 : kMark + space1);
    return QRect(right - kMark, row.center().y() - kMark / 2, kMark, kMark);
}

QRect ChannelRowDelegate::markRect(const QRect &row) const
{
    // The width does not depend on the words, so names end at the same x in rows of equal width.
    // Compact or full makes no difference, as a mark takes the place of both star and play mark.
    const int width = 2 * space8;
    return QRect(row.right() - space4 - width, row.center().y() - kMark / 2, width, kMark);
}

RowGuide ChannelRowDelegate::guideFor(const QModelIndex &index) const
{
    // Without a lookup both programmes are empty, which makes paintText fall back to the group
    // line.
    return m_options.guide ? m_options.guide(index) : RowGuide{};
}

QSize ChannelRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The index is ignored: height depends on the compact option and not on the lines a row holds,
    // so measuring needs no guide lookup. An option without a width gets columnNarrow.
    return QSize(option.rect.width() > 0 ? option.rect.width() : columnNarrow,
                 m_options.compact ? kCompactRowHeight : kFullRowHeight);
}

void ChannelRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = windowThemeOf(option.widget);
    const QRect row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    // Three states: empty means this is no picker, false a picker's row that is not playing, true
    // the playing row. Below, testing playing asks about the picker and *playing about this row.
    const std::optional<bool> playing = m_options.playing ? std::optional(m_options.playing(index)) : std::nullopt;
    // The view's painter is shared between rows, so the pen, font and antialiasing set here are
    // undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // In a picker the playing row keeps the highlight; the selection moving off it shows as a hover.
    const QRectF card = playing ? paintRowCard(*painter, theme, row, *playing, hovered || (selected && !*playing))
                                : paintRowCard(*painter, theme, row, selected, hovered);
    const QRectF logo(row.left() + space4, row.center().y() - channelLogo / 2.0, channelLogo, channelLogo);
    if (!m_options.compact) {
        // The divider between rows starts under the text.
        painter->setPen(QPen(AppColors::fromScheme(theme.scheme).subtleBorder, 1));
        // The half pixel puts the one-pixel pen on the middle of a pixel row. With a bottom of 59
        // the line covers 59 to 60; at a whole coordinate antialiasing would smear it over two
        // rows.
        painter->drawLine(QPointF(logo.right() + space3, row.bottom() + 0.5), QPointF(row.right() - space4, row.bottom() + 0.5));
    }
    paintLogo(*painter, m_images, index.data(ChannelListModel::LogoRole).toUrl(), logo, option.widget);
    const int left = int(logo.right()) + space3;
    // The text stops space3 short of whichever rect ends the row.
    const int right = m_options.mark ? markRect(row).left() : starRect(row).left();
    const QRect text(left, row.top(), right - space3 - left, row.height());
    if (playing) {
        paintPickerText(*painter, option, index, text, theme, *playing);
        // The speaker's wider shape reads at the size of the play mark's triangle a step smaller.
        const QRect end = starRect(row);
        const qreal size = *playing ? iconSmall : iconInField;
        // QRect::center() names a whole pixel, and the added half is that pixel's middle: pixel
        // 111 and a size of 16 give 103.5 to 119.5.
        const QRectF glyph(end.center().x() + 0.5 - size / 2, end.center().y() + 0.5 - size / 2, size, size);
        if (*playing)
            paintRowGlyph(*painter, LineGlyph::speaker, theme.scheme.onPrimaryContainer, glyph);
        else
            paintRowGlyph(*painter, LineGlyph::play, AppColors::fromScheme(theme.scheme).tertiaryText, glyph);
    } else {
        paintText(*painter, option, index, text, theme);
        if (m_options.mark)
            paintRowMark(*painter, option, index, row, theme);
        else
            paintMarks(*painter, option, index, row, theme);
    }
    // Drawn last so that no other part of the row covers the ring.
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(*painter, theme, card, radiusMedium, 1.0);
    painter->restore();
}

void ChannelRowDelegate::paintText(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                   const QRect &text, const AppTheme &theme) const
{
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const QFont nameFont = sizedFont(option.font, textBody, QFont::DemiBold);
    const QFont lineFont = sizedFont(option.font, textCaption);
    const QFont nextFont = sizedFont(option.font, textMinor);
    const QFontMetrics nameMetrics(nameFont), lineMetrics(lineFont), nextMetrics(nextFont);
    const RowGuide guide = guideFor(index);
    // Either programme is enough to drop the group line, and then the model's now/next function is
    // not run for this row.
    const bool hasGuide = guide.now || guide.next;
    const QString line = hasGuide ? QString() : groupLine(index);
    // A programme with equal or reversed times gets no bar and no room for one.
    const bool bar = guide.now && guide.now->start.secsTo(guide.now->stop) >= 1;

    int height = nameMetrics.height();
    if (guide.now)
        height += lineMetrics.height() + (bar ? space1 : 0);
    if (guide.next)
        height += nextMetrics.height();
    if (!line.isEmpty())
        height += lineMetrics.height();
    // Name, now line, bar and next line of 20, 16, 4 and 14 add up to 54, so around a centre of 30
    // the block starts at 3. A line added below must be added to this sum too, or the block sits
    // off centre.
    int y = text.center().y() - height / 2;

    painter.setFont(nameFont);
    painter.setPen(option.state & QStyle::State_Selected ? theme.scheme.onPrimaryContainer : colors.primaryText);
    painter.drawText(QRect(text.left(), y, text.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    y += nameMetrics.height();
    // This line exists only when there is neither a now nor a next programme, so nothing follows
    // it and y need not move on.
    if (!line.isEmpty()) {
        painter.setFont(lineFont);
        painter.setPen(colors.secondaryText);
        painter.drawText(QRect(text.left(), y, text.width(), lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         lineMetrics.elidedText(line, Qt::ElideRight, text.width()));
    }
    if (guide.now) {
        const QRect nowLine(text.left(), y, text.width(), lineMetrics.height());
        paintGuideLine(painter, QStringLiteral("NOW"), theme.accent, guide.now->title, theme.accent, lineFont, nowLine);
        y += lineMetrics.height();
        if (bar) {
            // The bar is centred in the space1 strip that was counted in the height.
            const QRectF track(text.left(), y + (space1 - rowProgress) / 2, text.width(), rowProgress);
            // The clock is read at each paint and nothing here asks for another, so the bar
            // advances when the view repaints the row. An unknown progress leaves the track empty;
            // 0.25 of a 200 pixel track fills 50.
            const qreal done =
                programmeProgress(guide.now->start, guide.now->stop, QDateTime::currentDateTime()).value_or(0.0);
            painter.fillRect(track, colors.subtleSurface);
            painter.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * done, rowProgress)), theme.accent);
            y += space1;
        }
    }
    // A next programme may come without a current one and then sits directly under the name.
    if (guide.next) {
        const QRect nextLine(text.left(), y, text.width(), nextMetrics.height());
        paintGuideLine(painter, QStringLiteral("NEXT"), colors.tertiaryText, guide.next->title, colors.secondaryText,
                       nextFont, nextLine);
    }
}

void ChannelRowDelegate::paintPickerText(QPainter &painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index, const QRect &text, const AppTheme &theme,
                                         bool playing) const
{
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const QFont nameFont = sizedFont(option.font, textBody, QFont::Bold);
    const QFont lineFont = sizedFont(option.font, textCaption);
    const QFont nextFont = sizedFont(option.font, textMinor);
    const QFontMetrics nameMetrics(nameFont), lineMetrics(lineFont), nextMetrics(nextFont);
    const RowGuide guide = guideFor(index);
    const LiveGuideRowLines lines =
        liveGuideRowLines(guide.now, guide.next, index.data(ChannelListModel::GroupRole).toString());
    const bool favourite = index.data(ChannelListModel::FavouriteRole).toBool();

    int height = nameMetrics.height();
    // One line height is counted for the two texts although both would be drawn, so the block is
    // centred only while at most one of them is filled.
    if (!lines.now.isEmpty() || !lines.fallback.isEmpty())
        height += lineMetrics.height();
    if (!lines.next.isEmpty())
        height += nextMetrics.height();
    int y = text.center().y() - height / 2;

    // The star follows the name, so a long name gives up its room to it.
    const int star = favourite ? iconInField + space1 : 0;
    const QString name = nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                text.width() - star);
    painter.setFont(nameFont);
    // The colour follows the playing row and not the selection, to match the card highlighted in
    // paint.
    painter.setPen(playing ? theme.scheme.onPrimaryContainer : colors.primaryText);
    painter.drawText(QRect(text.left(), y, text.width() - star, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     name);
    if (favourite) {
        // Measured on the shortened name, so the star stands right after the text that is really
        // drawn.
        const qreal x = text.left() + nameMetrics.horizontalAdvance(name) + space1;
        paintRowGlyph(painter, LineGlyph::star, theme.accent,
                   QRectF(x, y + (nameMetrics.height() - iconInField) / 2.0, iconInField, iconInField));
    }
    y += nameMetrics.height();
    // Captures y by reference: each text drawn moves the next one down, while an empty one takes
    // no room, as in the height sum.
    const auto line = [&](const QString &words, const QFont &font, const QFontMetrics &metrics, const QColor &colour) {
        if (words.isEmpty())
            return;
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRect(text.left(), y, text.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(words, Qt::ElideRight, text.width()));
        y += metrics.height();
    };
    line(lines.fallback, lineFont, lineMetrics, colors.secondaryText);
    line(lines.now, lineFont, lineMetrics, playing ? theme.scheme.onPrimaryContainer : theme.accent);
    line(lines.next, nextFont, nextMetrics, colors.tertiaryText);
}

void ChannelRowDelegate::paintRowMark(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                      const QRect &row, const AppTheme &theme) const
{
    // Needs a mark lookup, since calling an empty std::function throws; paint checks for one
    // before coming here.
    const RowMark mark = m_options.mark(index);
    const QRect box = markRect(row);
    // The chip is measured with this same font, so its width allows for the bold letters.
    const QFont font = sizedFont(option.font, textCaption, mark.chosen ? QFont::Bold : QFont::Normal);
    painter.setFont(font);
    if (!mark.chosen) {
        painter.setPen(AppColors::fromScheme(theme.scheme).secondaryText);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, mark.text);
        return;
    }
    // The words get space3 on either side, but the chip may not outgrow its box. Words of 30 with
    // a padding of 12 make it 54 wide.
    const int width = std::min(box.width(), QFontMetrics(font).horizontalAdvance(mark.text) + 2 * space3);
    // QRect::right() is the last pixel inside, hence the + 1: a box ending at 299 and a width of
    // 54 start the chip at 246, and both end at 299.
    const QRect chip(box.right() - width + 1, box.top(), width, box.height());
    QPainterPath path;
    // A radius of half the height makes the ends round.
    path.addRoundedRect(chip, chip.height() / 2.0, chip.height() / 2.0);
    painter.fillPath(path, theme.accent);
    painter.setPen(theme.scheme.onPrimary);
    painter.drawText(chip, Qt::AlignCenter, mark.text);
}

void ChannelRowDelegate::paintMarks(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                    const QRect &row, const AppTheme &theme) const
{
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const QRect star = starRect(row);
    const bool favourite = index.data(ChannelListModel::FavouriteRole).toBool();
    painter.setFont(sizedFont(option.font, textTitle));
    painter.setPen(favourite ? theme.accent : colors.tertiaryText);
    // The hollow star marks the place for a click in rows that are not favourites. These marks are
    // text characters sized by the font, unlike the picker's line glyphs.
    painter.drawText(star, Qt::AlignCenter, favourite ? QStringLiteral("★") : QStringLiteral("☆"));
    if (m_options.compact)
        return;
    painter.setFont(sizedFont(option.font, textBody));
    painter.setPen(colors.tertiaryText);
    // Fills the room that starRect kept free to the right of the star in a full row.
    painter.drawText(QRect(star.right() + space1, star.top(), kMark, kMark), Qt::AlignCenter, QStringLiteral("▶"));
}

}  // namespace velmora
