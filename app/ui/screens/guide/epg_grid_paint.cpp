// The guide grid's painting. A frame reuses what earlier frames made: titles and names are laid out once
// per text and width (GuideTextCache), block boxes come from cached corner pieces (BlockSkin), and only
// the rows and blocks in view are visited.

#include "ui/screens/guide/epg_grid_view.h"

#include "ui/models/delegate_painting.h"
#include "ui/models/loader_image_source.h"
#include "ui/screens/guide/guide_catchup.h"
#include "ui/screens/guide/guide_layout.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

using namespace guide;
using tokens::space1;
using tokens::space2;

const QString kGridReplayGlyph = QStringLiteral("\u21BB");
constexpr int kGridDivider = 1;
constexpr int kCutTitleStep = 8;

// The fonts of the text cache, by style.
enum GridText { TextBlock, TextBlockLive, TextChannel, TextRulerTime, TextRulerDate, TextHeaderCount, TextReplay };

// The list stands in GridText's order, since the draw calls pass those values as the style. A font
// added to one has to go in at the same place in the other.
QList<QFont> gridFonts(const QFont &base)
{
    const auto sized = [&base](int px, QFont::Weight weight = QFont::Normal) {
        QFont f = base;
        f.setPixelSize(px);
        f.setWeight(weight);
        return f;
    };
    QFont count = sized(kHeaderCountPx, QFont::DemiBold);
    count.setLetterSpacing(QFont::AbsoluteSpacing, kHeaderLetterSpacing);
    return {sized(kBlockTextPx), sized(kBlockTextPx, QFont::DemiBold), sized(kChannelNamePx),
            sized(kRulerTimePx), sized(kRulerDatePx, QFont::DemiBold), count, sized(kReplayIcon)};
}

// A small television: the screen and its two antennae.
QPixmap tvIconPixmap(int size, const QColor &color, qreal dpr)
{
    // The pixmap is sized in device pixels and then given the ratio, so the drawing below stays in
    // logical units. A size of 20 at ratio 1.5 makes 30 by 30 pixels, still drawn from 0 to 20.
    QPixmap pm(int(size * dpr), int(size * dpr));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The 0.75 is half the pen's width, which keeps the outer half of the stroke inside the pixmap
    // at the left and right.
    const QRectF screen(0.75, s * 0.3, s - 1.5, s * 0.6);
    p.setPen(QPen(color, 1.5));
    p.drawRoundedRect(screen, 2, 2);
    const QPointF top(s / 2, screen.top());
    p.drawLine(top, QPointF(s * 0.3, s * 0.05));
    p.drawLine(top, QPointF(s * 0.7, s * 0.05));
    return pm;
}

}  // namespace

// What one frame is painted with, read once by frameLook() so that rows, focus, time line and
// header agree on scroll position and colours. Content coordinates become viewport ones by
// subtracting offset (time) or scrollY (rows).
struct EpgGridView::Frame
{
    // A reference, so a Frame is for use within one paint call only and is not to be stored.
    const AppTheme &theme;
    AppColors colors;
    int offset = 0;
    int scrollY = 0;
    int rowsTop = 0;
    int width = 0;
    qreal dpr = 1;
};

// Collects the frame's values and brings the caches kept between frames up to date: fonts, the
// three block skins and the fallback icon. It has to run before anything else in the frame is
// drawn.
EpgGridView::Frame EpgGridView::frameLook(QPainter &p)
{
    Frame f{themeAt(this), AppColors::of(this), offset(), verticalScrollBar()->value(), rowsTop(),
            viewport()->width()};
    if (font() != m_textsFont || m_texts.size() == 0) {
        m_textsFont = font();
        m_texts.setFonts(gridFonts(m_textsFont));
    }
    const ColorScheme &s = f.theme.scheme;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    f.dpr = dpr;
    // Building a skin renders a long strip and scans its pixels, so it is redone only when a
    // colour, size or pixel ratio in the look has changed. A theme change is thus picked up by the
    // next frame.
    const auto keep = [](BlockSkin &skin, const BlockSkin::Look &look) {
        if (!(skin.look() == look))
            skin = BlockSkin(look);
    };
    // The opacity multiplies the colour's own alpha instead of replacing it. While the result is
    // translucent, coversAllButCorners() is false for the live skin, and paintBlocks() lays ground
    // under the whole box.
    QColor liveFill = s.primary;
    liveFill.setAlphaF(float(liveFill.alphaF() * kLiveFillOpacity));
    // Has to equal the height of the boxes in paintBlocks(). BlockSkin::paint() draws a box of any
    // other height as an antialiased path, which would lose the gain of the cached strip.
    const int height = kRowHeight - 2 * kBlockInset;
    keep(m_plainSkin, {s.surfaceContainerHigh, s.outline, 1.0, kBlockRadius, height, dpr});
    keep(m_catchupSkin, {s.surfaceContainerHigh, f.theme.catchupBorder, 1.0, kBlockRadius, height, dpr});
    keep(m_liveSkin, {liveFill, f.theme.accent, kLiveBorder, kBlockRadius, height, dpr});
    if (m_tvIcon.isNull() || m_tvIcon.devicePixelRatio() != dpr || m_tvIconColor != f.colors.tertiaryText) {
        m_tvIconColor = f.colors.tertiaryText;
        m_tvIcon = tvIconPixmap(kTvIcon, m_tvIconColor, dpr);
    }
    return f;
}

// Paints the exposed area from back to front. The viewport is set to WA_OpaquePaintEvent, so Qt
// clears nothing beforehand and each pixel of the area has to be written here, including ground
// without any block.
void EpgGridView::paintFrame(QPainter &p, const QRect &area)
{
    const Frame f = frameLook(p);
    const QRect all = viewport()->rect();
    if (m_rows.isEmpty()) {
        p.fillRect(area, f.theme.scheme.surface);
        p.setPen(f.colors.secondaryText);
        QFont message = font();
        message.setPixelSize(tokens::textBody);
        p.setFont(message);
        p.drawText(QRect(0, f.rowsTop, all.width(), all.height() - f.rowsTop), Qt::AlignCenter,
                   QStringLiteral("No channels match this guide filter."));
    } else {
        // With rows 60 high, a scroll of 90 and an area starting 30 below rowsTop, the first row
        // is (30 + 90) / 60 = 2. An area that begins in the header gives a value below that, held
        // at 0.
        const int first = std::max(0, (area.top() - f.rowsTop + f.scrollY) / kRowHeight);
        const int last = std::min(int(m_rows.size()) - 1, (area.bottom() - f.rowsTop + f.scrollY) / kRowHeight);
        p.save();
        p.setClipRect(QRect(0, f.rowsTop, all.width(), all.height() - f.rowsTop));
        // Each row fills its own ground around its blocks: filling the whole frame first and the blocks over
        // it wrote most pixels twice. Only what lies below the last row is left.
        const int rowsBottom = f.rowsTop + int(m_rows.size()) * kRowHeight - f.scrollY;
        // bottom() is the last pixel inside the area, hence the 1. Rows ending at 500 over an area
        // whose bottom() is 599 leave a strip 100 high.
        if (rowsBottom <= area.bottom())
            p.fillRect(QRect(area.left(), rowsBottom, area.width(), area.bottom() + 1 - rowsBottom), f.theme.scheme.surface);
        // Blocks first, then the channel column over their cut left ends, so no block needs a clip.
        for (int row = first; row <= last; ++row)
            paintBlocks(p, f, row, f.rowsTop + row * kRowHeight - f.scrollY, area.left(), area.right() + 1);
        // An exposed area wholly to the right of the column has no cut block ends to cover, so the
        // names and logos are left alone.
        if (area.left() < kChannelColumn) {
            for (int row = first; row <= last; ++row)
                paintChannelCell(p, f, m_rows[row],
                                 QRect(0, f.rowsTop + row * kRowHeight - f.scrollY, kChannelColumn, kRowHeight));
        }
        // After the channel cells, as the ring may lie on one of them and would be painted over.
        // The time line then crosses the focused block too.
        paintFocus(p, f);
        paintNowLine(p, f, all);
        p.restore();
    }
    // Outside the rows' clip and last, so it also covers whatever reached up into the ruler. With
    // no rows it still draws the ruler and a count of 0.
    paintHeader(p, f, all);
}

// Draws the ruler's ticks first and the corner cell over them, then the divider along the lower
// edge. Tick positions follow the horizontal scroll only, so the header stays put while rows
// scroll.
void EpgGridView::paintHeader(QPainter &p, const Frame &f, const QRect &all)
{
    const ColorScheme &s = f.theme.scheme;
    const QRect ruler(kChannelColumn, 0, all.width() - kChannelColumn, kRulerHeight);
    p.fillRect(ruler, s.surface);
    const int tickWidth = kTickMinutes * kPxPerMinute;
    QFont timeFont = font();
    timeFont.setPixelSize(kRulerTimePx);
    // A sample time stands for all of them when deciding whether a label fits, so the text of each
    // tick need not be measured.
    const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(QStringLiteral("00:00"));
    QString carriedDate;
    for (qsizetype t = 0; t < m_ticks.size(); ++t) {
        const int x = kChannelColumn + int(t) * tickWidth - f.offset;
        if (x + tickWidth < ruler.left() || x > ruler.right())
            continue;
        p.fillRect(QRect(x, 0, 1, kRulerHeight), s.outline);
        // A tick scrolled under the channel column keeps its labels whole at the column's edge while they
        // fit before the next tick, rather than showing them cut.
        const int labelX = std::max(x, ruler.left()) + space1;
        // What is left of the tick to the right of its label's start. A tick 120 wide with 100
        // under the column has 20 less space1 for its label.
        const int labelWidth = x + tickWidth - labelX;
        // A tick's own date goes first. Otherwise the carried one is taken and emptied in the same
        // step, so it is drawn beside one time and not repeated on the ticks after it.
        const QString date = m_ticks[t].date.isEmpty() ? std::exchange(carriedDate, {}) : m_ticks[t].date;
        if (labelWidth < timeWidth + space1) {
            carriedDate = date;  // the date moves on to the next label drawn
            continue;
        }
        m_texts.draw(p, TextRulerTime, m_ticks[t].time, QRectF(labelX, kRulerTimeTop, labelWidth, kRulerHeight),
                     f.colors.secondaryText);
        if (!date.isEmpty())
            m_texts.draw(p, TextRulerDate, date, QRectF(labelX, kRulerDateTop, labelWidth, kRulerHeight), f.theme.accent);
    }
    // The channel column's cell covers ticks scrolled under it.
    const QRect cell(0, 0, kChannelColumn, kRulerHeight);
    p.fillRect(cell, s.surfaceContainerLow);
    m_texts.draw(p, TextHeaderCount, QString::number(m_rows.size()) + QStringLiteral(" CHANNELS"),
                 QRectF(cell.adjusted(tokens::space3, 0, 0, 0)), f.colors.secondaryText, true);
    p.fillRect(QRect(0, kRulerHeight, all.width(), kGridDivider), s.outlineVariant);
}

// left and right are viewport positions, right being one past the last pixel. The ground is filled
// only where no opaque box will cover it, and titles go on top of their boxes.
void EpgGridView::paintBlocks(QPainter &p, const Frame &f, int row, int y, int left, int right)
{
    // Turns the exposed span into pixels from the grid's start. With a column of 200 and an offset
    // of 300, an area from 0 to 800 becomes 300 to 900.
    const int fromX = std::max(0, left - kChannelColumn) + f.offset;
    const int toX = right - kChannelColumn + f.offset;
    // Nothing to do when the exposed area lies wholly in the channel column.
    if (toX <= fromX)
        return;
    const ColorScheme &s = f.theme.scheme;
    const Channel &channel = m_rows[row];
    const EpgIndex::Programmes &list = m_rowProgrammes.at(row);
    // The ground: the bands above and below the blocks, then from block to block what their boxes leave.
    const int viewLeft = std::max(left, kChannelColumn);
    const int bandTop = y + kBlockInset;
    const int bandHeight = kRowHeight - 2 * kBlockInset;
    p.fillRect(QRect(viewLeft, y, right - viewLeft, kBlockInset), s.surface);
    p.fillRect(QRect(viewLeft, bandTop + bandHeight, right - viewLeft, kBlockInset), s.surface);
    // The left end of the ground still to be filled. It only moves right, so no part of the band
    // is filled twice.
    int groundFrom = viewLeft;
    // Fills the ground up to x, not including it. An x already passed does nothing, and one beyond
    // the exposed area is cut to its edge.
    const auto groundTo = [&](int x) {
        x = std::min(x, right);
        if (x > groundFrom) {
            p.fillRect(QRect(groundFrom, bandTop, x - groundFrom, bandHeight), s.surface);
            groundFrom = x;
        }
    };
    // Taken once for the row, in logical pixels, because each marked block moves its title right
    // by the same amount.
    const qreal replayWidth = m_texts.lines(TextReplay, kGridReplayGlyph, kGridWidth, kRowHeight, f.theme.accent, f.dpr)
                                  .image.deviceIndependentSize()
                                  .width();
    forEachBlock(list, m_gridStartMs, fromX, toX, [&](qsizetype i, const BlockSpan &span) {
        const qint64 start = list.startMs(i);
        const qint64 stop = list.stopMs(i);
        // A programme on now is drawn as live and gets no replay mark, even where the channel has
        // catch-up.
        const bool isOn = isLive(start, stop, m_nowMs);
        const bool mark = !isOn && hasCatchupMark(channel, start, stop, m_nowMs);
        const QRect box(kChannelColumn + span.left - f.offset, y + kBlockInset, span.width,
                        kRowHeight - 2 * kBlockInset);
        const BlockSkin &skin = isOn ? m_liveSkin : mark ? m_catchupSkin : m_plainSkin;
        // An opaque box needs ground only under its corners. With a corner of 5, a box from 100 to
        // 199 and ground done up to 90, this fills 90 to 104 and jumps to 195; the call below then
        // fills 195 to 199.
        if (skin.coversAllButCorners(box.width())) {
            groundTo(box.left() + skin.cornerSize());
            groundFrom = std::max(groundFrom, box.right() + 1 - skin.cornerSize());
        }
        groundTo(box.right() + 1);
        skin.paint(p, box);
        // A block cut by the channel column keeps its title in view. Its width is taken in steps, so
        // scrolling lays the title out again every few pixels, not on every one.
        QRectF text = QRectF(box).adjusted(space2, space1 + 2, -space1, -space1);
        if (text.left() < kChannelColumn + space2) {
            text.setLeft(kChannelColumn + space2);
            // Steps of 8 mean that widths from 88 up to just under 96 all become 88 and share one
            // cached layout. Uncut blocks keep their width while scrolling and need no steps.
            text.setWidth(std::floor(text.width() / kCutTitleStep) * kCutTitleStep);
        }
        // Also catches the negative width of a block whose end has gone under the column. The
        // return leaves this block only; the walk goes on with the next.
        if (text.width() < space2)
            return;
        if (mark) {
            m_texts.draw(p, TextReplay, kGridReplayGlyph, QRectF(text.left(), text.top() + 1, kGridWidth, kRowHeight),
                         f.theme.accent);
            text.setLeft(text.left() + replayWidth + 3);
        }
        m_texts.draw(p, isOn ? TextBlockLive : TextBlock, list.title(i), text, isOn ? s.primary : f.colors.primaryText);
    });
    // The ground after the last block. For a row without programmes this is the whole band.
    groundTo(right);
}

// Paints one row's fixed cell: ground, separators, logo and name. The logo place shows the image,
// the fallback icon or an empty box, depending on how far loading has come.
void EpgGridView::paintChannelCell(QPainter &p, const Frame &f, const Channel &channel, const QRect &cell)
{
    const ColorScheme &s = f.theme.scheme;
    p.fillRect(cell, s.surfaceContainerLow);
    // Both separators lie on the cell's last pixel column and row, inside it, so neighbouring rows
    // do not paint over them.
    p.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), s.outlineVariant);
    p.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), s.outlineVariant);

    // QRect::center() rounds down for an even height, which the 1 makes up for. In a row of 60 the
    // centre is 29, and a logo of 40 starts at 29 - 20 + 1 = 10, leaving 10 on both sides.
    const QRectF logo(cell.left() + tokens::space3, cell.center().y() - kLogoSize / 2.0 + 1, kLogoSize, kLogoSize);
    const QUrl url = channel.logo ? QUrl(*channel.logo) : QUrl();
    const bool hasLogo = channel.logo && !channel.logo->isEmpty();
    const QImage image = hasLogo && m_logos ? imageFor(m_logos, url, QSize(kLogoSize, kLogoSize), viewport()) : QImage();
    if (!image.isNull()) {
        // Contained: the whole logo inside the box, keeping its shape.
        const QSizeF fitted = QSizeF(image.size()).scaled(logo.size(), Qt::KeepAspectRatio);
        // Centres the scaled image in its box. An image of 200 by 100 in a box of 40 becomes 40 by
        // 20, with 10 free above and below.
        const QRectF target(logo.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        QPainterPath clip;
        clip.addRoundedRect(logo, kLogoRadius, kLogoRadius);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        // Intersecting keeps the rows' clip from paintFrame() in force. The default operation
        // would replace it while this logo is drawn.
        p.setClipPath(clip, Qt::IntersectClip);
        p.drawImage(target, image);
        p.restore();
    } else if (!hasLogo || !m_logos || m_logos->failed(url, QSize(kLogoSize, kLogoSize))) {
        // Reached without a logo address, without a loader or after a failed load. The loader is
        // checked for null before failed() is called on it.
        p.drawPixmap(QPointF(logo.center().x() - kTvIcon / 2.0, logo.center().y() - kTvIcon / 2.0), m_tvIcon);
    } else {
        // Still loading: an empty box of the logo's size, so nothing jumps when it arrives.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(f.colors.subtleSurface);
        p.drawRoundedRect(logo, kLogoRadius, kLogoRadius);
        p.restore();
    }
    const QRectF name(logo.right() + space2, cell.top() + space1, cell.right() - logo.right() - space2 - space2,
                      cell.height() - 2 * space1);
    m_texts.draw(p, TextChannel, channel.name, name, f.colors.primaryText, true);
}

// Draws the focus mark only while the view has the keyboard focus, which is why both focus events
// ask for a repaint.
void EpgGridView::paintFocus(QPainter &p, const Frame &f)
{
    if (!m_current || !hasFocus() || m_current->row >= m_rows.size())
        return;
    QRect ring;
    if (m_current->programme) {
        ring = blockRect(m_current->row, *m_current->programme);
        // Moves only the left edge, so a block partly under the column gets a ring round its
        // visible part. A block wholly under it, or the empty rectangle blockRect() gives for a
        // programme without a block, ends below 2 wide and is skipped.
        ring.setLeft(std::max(ring.left(), kChannelColumn));
        if (ring.width() < 2)
            return;
    } else {
        const int y = f.rowsTop + m_current->row * kRowHeight - f.scrollY;
        // Drawn in from the cell's edges, so the separators at its right and bottom stay visible.
        ring = QRect(0, y, kChannelColumn, kRowHeight).adjusted(1, 1, -2, -2);
    }
    // A state layer over the block and a ring just outside its border, so focus reads apart from the
    // live block's accent border.
    QColor layer = f.colors.primaryText;
    layer.setAlphaF(kFocusLayerOpacity);
    p.fillRect(ring.adjusted(1, 1, -1, -1), layer);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(f.theme.accent, tokens::focusRingWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(ring).adjusted(-0.5, -0.5, 0.5, 0.5), kBlockRadius + 1, kBlockRadius + 1);
    p.restore();
}

void EpgGridView::paintNowLine(QPainter &p, const Frame &f, const QRect &all)
{
    if (!m_now.isValid())
        return;
    // The division comes first and drops the seconds: 5,430,000 ms after the grid's start is 90
    // minutes, not 90.5. The line thus moves in steps of a whole minute.
    const int x = kChannelColumn + int((m_nowMs - m_gridStartMs) / 60'000 * kPxPerMinute) - f.offset;
    // Lets the line go a dot's width under the column before it is dropped, so the dot slides out
    // of view instead of vanishing at the edge.
    if (x < kChannelColumn - kNowDot || x > all.right())
        return;
    p.save();
    // Replaces the rows' clip until restore(), keeping both line and dot off the channel column.
    p.setClipRect(QRect(kChannelColumn, 0, all.width() - kChannelColumn, all.height()));
    p.fillRect(QRect(x, f.rowsTop, kNowLineWidth, all.height() - f.rowsTop), f.theme.accent);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(f.theme.accent);
    p.drawEllipse(QRectF(x - 4, f.rowsTop - 4, kNowDot, kNowDot));
    p.restore();
}

}  // namespace velmora
