/*
 * Measures and paints the rows of the offline lists from the OfflineRow the model returns for an
 * index. sizeHint and paint both take their width from offlineColumn and textWidth, so text wraps
 * at the width it was measured for, and linesHeight must add up the same blocks that paintLines
 * draws. paint lays down the divider, card and icon, then hands the text to paintLines and the
 * buttons to paintActions. Nothing is cached here: fonts, theme colours, the hovered and focused
 * button and the phase of a moving bar are looked up at each paint.
 */
#include "ui/screens/downloads/offline_row_delegate.h"

#include "ui/models/delegate_painting.h"
#include "ui/screens/downloads/offline_list_model.h"
#include "ui/screens/downloads/offline_list_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/offline_tokens.h"
#include "ui/theme/theme_tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace velmora {

using namespace tokens;

namespace {

struct Fonts
{
    QFont title, line, minor;
};

Fonts fontsOf(const QFont &base)
{
    return {pixelFont(base, textBody, QFont::DemiBold), pixelFont(base, textCaption), pixelFont(base, textMinor)};
}

// Resolved from the widget's theme at paint time, so rows hold a tone and need no rebuilding when
// the theme changes. The last case breaks to the return below the switch: without a default, a
// compiler can warn when a new tone has no case.
QColor toneColour(OfflineTone tone, const QWidget *paintedIn)
{
    const AppTheme &theme = windowThemeOf(paintedIn);
    const AppColors colours = AppColors::fromScheme(theme.scheme);
    switch (tone) {
    case OfflineTone::tertiary: return colours.tertiaryText;
    case OfflineTone::disabled: return colours.disabledText;
    case OfflineTone::accent: return theme.accent;
    case OfflineTone::error: break;
    }
    return theme.scheme.error;
}

QColor actionColour(OfflineAction action, const QWidget *paintedIn)
{
    const AppColors colours = AppColors::fromScheme(windowThemeOf(paintedIn).scheme);
    switch (action) {
    case OfflineAction::play: return windowThemeOf(paintedIn).accent;
    case OfflineAction::cancel:
    case OfflineAction::retry: return colours.secondaryText;
    case OfflineAction::remove: break;
    }
    return colours.tertiaryText;
}

LineGlyph actionGlyph(OfflineAction action)
{
    switch (action) {
    case OfflineAction::play: return LineGlyph::play;
    case OfflineAction::cancel: return LineGlyph::stop;
    case OfflineAction::retry: return LineGlyph::refresh;
    case OfflineAction::remove: break;
    }
    return LineGlyph::bin;
}

void paintGlyph(QPainter &painter, LineGlyph glyph, const QColor &colour, const QRectF &box)
{
    painter.save();
    painter.translate(box.topLeft());
    // The offset comes before the scale, since a translation made after it would be scaled as
    // well. A box twice as wide as kLineGlyphGrid gives a factor of 2, so the glyph's grid spans
    // the box.
    painter.scale(box.width() / kLineGlyphGrid, box.height() / kLineGlyphGrid);
    drawLineGlyph(painter, glyph, colour, LineWeight::regular);
    painter.restore();
}

QRectF centredSquare(const QRectF &around, int side)
{
    return QRectF(around.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side));
}

// At most two lines, the second elided.
QStringList twoLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The second line is given everything from its start to the end of the text, not its
            // own wrapped part, so that elidedText can see there is more and end in an ellipsis.
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// paintProgress places the bar and the byte text by the same sum, so a change to one needs the
// other.
int progressHeight(const Fonts &fonts)
{
    return thinBar + space1 + QFontMetrics(fonts.minor).height();
}

// Must match the steps by which paintLines moves down, or the block sits off centre and can run
// out of its row. A plain row counts a title plus either one line or a progress block, because
// downloads_screen::row clears the subtitle while downloading. A boxed row has its subtitle line
// in each status and adds progress and note below it.
int linesHeight(const OfflineRow &row, const Fonts &fonts, int width)
{
    const QFontMetrics title(fonts.title), line(fonts.line), minor(fonts.minor);
    int height = title.height();
    if (!row.boxedGlyph)
        return height + (row.progress ? space1 + progressHeight(fonts) : line.height());
    height += line.height();
    if (row.progress)
        height += recordingProgressGap + progressHeight(fonts);
    if (!row.note.isEmpty())
        height += int(twoLines(row.note, fonts.minor, std::max(width, 1)).size()) * minor.height();
    return height;
}

// What is left between the icon and the buttons. Two buttons take 2 * (offlineRowButton + space1),
// with space2 on either side of them. A column too narrow for all this gives 0 instead of a
// negative width.
int textWidth(const QRect &column, qsizetype actions)
{
    const int leading = space4 + recordingBox + space3;
    const int trailing = space2 + int(actions) * (offlineRowButton + space1) + space2;
    return std::max(0, column.width() - leading - trailing);
}

void paintProgress(QPainter &painter, const OfflineProgress &progress, const QRect &area, const Fonts &fonts,
                   const QWidget *paintedIn)
{
    const AppTheme &theme = windowThemeOf(paintedIn);
    const QRectF track(area.left(), area.top(), area.width(), thinBar);
    const qreal radius = thinBar / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::fromScheme(theme.scheme).subtleSurface);
    painter.drawRoundedRect(track, radius, radius);
    painter.setBrush(theme.accent);
    // Tests whether a fraction is present, not its value: at 0.0 the total is known, and the bar
    // must not start to sweep.
    if (progress.fraction) {
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * *progress.fraction, thinBar)), radius,
                                radius);
    } else {
        // A third of the track sweeping across it, clipped at both ends.
        const auto *view = qobject_cast<const OfflineListView *>(paintedIn);
        const double phase = view ? view->movingPhase() : 0.0;
        const qreal span = track.width() / 3;
        // On a track 300 wide that starts at 0 the bar is 100 wide: phase 0 puts it at -100, just
        // out of sight, 0.5 at 100, in the middle, and 1 at 300, past the end. In a widget that is
        // not an OfflineListView the phase stays 0, so the bare track shows.
        const qreal left = track.left() - span + phase * (track.width() + span);
        const QRectF bar = QRectF(left, track.top(), span, thinBar).intersected(track);
        if (!bar.isEmpty())
            painter.drawRoundedRect(bar, radius, radius);
    }
    painter.setFont(fonts.minor);
    painter.setPen(toneColour(OfflineTone::tertiary, paintedIn));
    const QRect bytes(area.left(), area.top() + thinBar + space1, area.width(), QFontMetrics(fonts.minor).height());
    painter.drawText(bytes, Qt::AlignLeft | Qt::AlignVCenter, progress.bytes);
}

}  // namespace

// A row wider than offlineListWidth is centred, an odd pixel going to the right: 5 spare pixels
// leave 2 on the left and 3 on the right. A narrower row is used in full.
QRect offlineColumn(const QRect &row)
{
    const int width = std::min(row.width(), offlineListWidth);
    return QRect(row.left() + (row.width() - width) / 2, row.top(), width, row.height());
}

QRect offlineActionRect(const QRect &row, qsizetype count, qsizetype i)
{
    const QRect column = offlineColumn(row);
    // Counts back from the end: the last button is moved by no steps, the first of two by one.
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 below: a right of 99
    // and a side of 40 start at 60 and cover 60 to 99.
    const int right = column.right() - space2 - int(count - 1 - i) * (offlineRowButton + space1);
    return QRect(right - offlineRowButton + 1, column.center().y() - offlineRowButton / 2, offlineRowButton,
                 offlineRowButton);
}

QSize OfflineRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const OfflineListModel *>(index.model());
    const OfflineRow *row = model ? model->rowAt(index.row()) : nullptr;
    // An option without a width is measured as if the column had its full width.
    const int width = option.rect.width() > 0 ? option.rect.width() : offlineListWidth;
    if (!row)
        return QSize(width, rowAvatar + space3 * 2);
    const int lines = linesHeight(*row, fontsOf(option.font), textWidth(offlineColumn(QRect(0, 0, width, 1)),
                                                                        row->actions.size()));
    const int leading = row->boxedGlyph ? recordingBox : rowAvatar;
    return QSize(width, std::max(lines, leading) + space3 * 2);
}

void OfflineRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const OfflineListModel *>(index.model());
    const OfflineRow *row = model ? model->rowAt(index.row()) : nullptr;
    if (!row)
        return;
    const QWidget *paintedIn = option.widget;
    const AppTheme &theme = windowThemeOf(paintedIn);
    const AppColors colours = AppColors::fromScheme(theme.scheme);
    const QRect column = offlineColumn(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.row() > 0) {
        painter->setPen(QPen(colours.subtleBorder, 1));
        // Half a pixel down puts the one pixel pen on pixel centres; on the edge itself,
        // antialiasing would spread it over two fainter lines.
        painter->drawLine(QPointF(column.left(), column.top() + 0.5), QPointF(column.right(), column.top() + 0.5));
    }
    const bool current = (option.state & QStyle::State_HasFocus) || (option.state & QStyle::State_Selected);
    (void)paintRowCard(*painter, theme, column, false, (option.state & QStyle::State_MouseOver) || current);

    // Plain rows reserve the same box without drawing it, so titles start at the same distance in
    // both lists. textWidth subtracts these distances too and must follow a change here.
    const QRectF lead(column.left() + space4, column.center().y() - recordingBox / 2.0, recordingBox, recordingBox);
    if (row->boxedGlyph) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colours.subtleSurface);
        painter->drawRoundedRect(lead, radiusSmall, radiusSmall);
    }
    paintGlyph(*painter, row->glyph, toneColour(row->glyphTone, paintedIn), centredSquare(lead, iconSize));

    const int left = int(lead.right()) + space3;
    const QRect text(left, column.top(), textWidth(column, row->actions.size()), column.height());
    paintLines(*painter, option, *row, text);
    paintActions(*painter, option, index, *row);
    painter->restore();
}

void OfflineRowDelegate::paintLines(QPainter &painter, const QStyleOptionViewItem &option, const OfflineRow &row,
                                    QRect text) const
{
    const Fonts fonts = fontsOf(option.font);
    const QFontMetrics title(fonts.title), line(fonts.line), minor(fonts.minor);
    const QWidget *paintedIn = option.widget;
    // Centres the whole block by its measured height; from here y moves down past each part as it
    // is drawn.
    int y = text.center().y() - linesHeight(row, fonts, text.width()) / 2;
    painter.setFont(fonts.title);
    painter.setPen(AppColors::fromScheme(windowThemeOf(paintedIn).scheme).primaryText);
    painter.drawText(QRect(text.left(), y, text.width(), title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     title.elidedText(row.title, Qt::ElideRight, text.width()));
    y += title.height();
    if (!row.subtitle.isEmpty()) {
        painter.setFont(fonts.line);
        painter.setPen(toneColour(row.subtitleTone, paintedIn));
        painter.drawText(QRect(text.left(), y, text.width(), line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         line.elidedText(row.subtitle, Qt::ElideRight, text.width()));
        y += line.height();
    }
    if (row.progress) {
        y += row.boxedGlyph ? recordingProgressGap : space1;
        paintProgress(painter, *row.progress, QRect(text.left(), y, text.width(), progressHeight(fonts)), fonts,
                      paintedIn);
        y += progressHeight(fonts);
    }
    if (!row.note.isEmpty()) {
        painter.setFont(fonts.minor);
        painter.setPen(toneColour(row.noteTone, paintedIn));
        for (const QString &part : twoLines(row.note, fonts.minor, text.width())) {
            painter.drawText(QRect(text.left(), y, text.width(), minor.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             part);
            y += minor.height();
        }
    }
}

void OfflineRowDelegate::paintActions(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                      const OfflineRow &row) const
{
    // The hover and keyboard marks come from the view; in another kind of widget the buttons are
    // drawn unmarked.
    const auto *view = qobject_cast<const OfflineListView *>(option.widget);
    const AppTheme &theme = windowThemeOf(option.widget);
    for (qsizetype i = 0; i < row.actions.size(); ++i) {
        const QRectF button = offlineActionRect(option.rect, row.actions.size(), i);
        const bool hovered = view && view->hoveredAction() == OfflineListView::Hit{index.row(), int(i)};
        // The focused action is just a position among the buttons, so the current index has to
        // name the row, and a list without the focus shows no ring.
        const bool focused = view && view->hasFocus() && view->currentIndex() == index && view->focusedAction() == i;
        if (hovered || focused) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::fromScheme(theme.scheme).subtleSurface);
            painter.drawEllipse(button);
        }
        if (focused) {
            painter.setPen(QPen(theme.accent, focusRingWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(button.adjusted(1, 1, -1, -1));
        }
        paintGlyph(painter, actionGlyph(row.actions[i]), actionColour(row.actions[i], option.widget),
                   centredSquare(button, iconSize));
    }
}

}  // namespace velmora
