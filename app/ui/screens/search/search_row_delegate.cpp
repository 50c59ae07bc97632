/*
 * Draws the rows of the search list and gives them their heights. Both the size and the painting
 * branch on the row kind read from the model; hits go on to a painter of their own, which lays out
 * thumbnail, text and kind icon. The thumbnail comes from the image source or, for films and
 * series when there is one, from the poster source, and a null picture means that the glyph is
 * drawn. No state is kept between rows beyond the two source pointers.
 */
#include "ui/screens/search/search_row_delegate.h"

#include "ui/models/delegate_painting.h"
#include "ui/models/image_source.h"
#include "ui/models/tile_list_model.h"
#include "ui/screens/search/search_results_model.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/library_tokens.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"

#include <QPainter>
#include <QPointer>
#include <QPainterPath>

namespace velmora {

using namespace tokens;

namespace {

// The sizes here and the drawing below depend on each other: the thumbnail is centred in this
// height, which leaves space3 above and below it.
constexpr int kHitRowHeight = resultThumbHeight + space3 * 2;
constexpr int kRecentRowHeight = channelLogo + space1;
constexpr int kHeadingHeight = space8;
constexpr int kDividerHeight = space3;


LineGlyph kindGlyph(SearchKind kind)
{
    // Channels and series share the television glyph; films alone have their own.
    return kind == SearchKind::movie ? LineGlyph::film : LineGlyph::television;
}

// Centres a square icon in the rectangle, which may be much larger, such as a strip of the row's
// full height. A size of 20 around the centre (100, 30) starts at (90, 20). The box is then
// rounded to whole pixels.
void paintGlyph(QPainter &painter, LineGlyph glyph, const QColor &colour, const QRectF &rect, int size)
{
    const QRectF box(rect.center() - QPointF(size / 2.0, size / 2.0), QSizeF(size, size));
    painter.drawPixmap(box.toRect(), lineIcon(glyph, colour).pixmap(size, size));
}

ResultRowKind rowKind(const QModelIndex &index)
{
    return ResultRowKind(index.data(SearchResultsModel::RowKindRole).toInt());
}

}  // namespace

SearchRowDelegate::SearchRowDelegate(ImageSource *images, PosterSource *posters, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_images(images)
    , m_posters(posters)
{
}

QSize SearchRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view may ask before the option has a width; a fixed column width stands in then.
    const int width = option.rect.width() > 0 ? option.rect.width() : columnNarrow;
    switch (rowKind(index)) {
    case ResultRowKind::heading: return QSize(width, kHeadingHeight);
    case ResultRowKind::divider: return QSize(width, kDividerHeight);
    case ResultRowKind::recent: return QSize(width, kRecentRowHeight);
    case ResultRowKind::hit: break;
    }
    return QSize(width, kHitRowHeight);
}

// The painter is shared by the rows, so the font, pen and render hint set here are undone by the
// restore at the end. A new case must leave the switch with break, not return, or that restore is
// skipped.
void SearchRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = windowThemeOf(option.widget);
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (rowKind(index)) {
    case ResultRowKind::heading:
        painter->setFont(pixelFont(option.font, textCaption, QFont::DemiBold));
        painter->setPen(colors.secondaryText);
        // Capitals are made while painting, so the model keeps the title as it was given.
        painter->drawText(row.adjusted(space4, 0, -space4, 0), Qt::AlignLeft | Qt::AlignBottom,
                          index.data(Qt::DisplayRole).toString().toUpper());
        break;
    case ResultRowKind::divider:
        painter->setPen(QPen(colors.subtleBorder, 1));
        // The half pixel puts the one-pixel line on the middle of a pixel row. On a whole
        // coordinate, antialiasing would spread it over two rows at half strength.
        painter->drawLine(QPointF(row.left() + space4, row.center().y() + 0.5),
                          QPointF(row.right() - space4, row.center().y() + 0.5));
        break;
    case ResultRowKind::recent: {
        const QRectF card = paintRowCard(*painter, theme, row, false, option.state & QStyle::State_MouseOver);
        const QRectF icon(row.left() + space4, row.top(), iconSmall, row.height());
        paintGlyph(*painter, LineGlyph::history, colors.secondaryText, icon, iconSmall);
        painter->setFont(pixelFont(option.font, textBody));
        painter->setPen(colors.primaryText);
        // adjusted() takes offsets from the row's own left edge, hence the subtraction: the text
        // starts space3 to the right of the icon wherever the row begins.
        const QRect text = row.adjusted(int(icon.right()) - row.left() + space3, 0, -space4, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        // The view sets this state on its current row while it has the focus itself, so no ring
        // shows while the user types in the field.
        if (option.state & QStyle::State_HasFocus)
            paintFocusRing(*painter, theme, card, radiusMedium, 1.0);
        break;
    }
    case ResultRowKind::hit: paintHit(*painter, option, index); break;
    }
    painter->restore();
}

// Lays the row out from both ends: the thumbnail is fixed at the left, the kind icon at the right,
// and the text gets what remains between them, cut with an ellipsis.
void SearchRowDelegate::paintHit(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = windowThemeOf(option.widget);
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const QRect row = option.rect;
    const QRectF card = paintRowCard(painter, theme, row, false, option.state & QStyle::State_MouseOver);
    const QRectF thumb(row.left() + space4, row.center().y() - resultThumbHeight / 2.0, resultThumbWidth,
                       resultThumbHeight);
    paintThumb(painter, option, index, thumb);
    const QRectF kind(row.right() - space4 - iconSmall, row.top(), iconSmall, row.height());
    paintGlyph(painter, kindGlyph(SearchKind(index.data(SearchResultsModel::HitKindRole).toInt())),
               colors.secondaryText, kind, iconSmall);

    const int left = int(thumb.right()) + space3;
    const int width = int(kind.left()) - space3 - left;
    const QFont titleFont = pixelFont(option.font, textBody, QFont::DemiBold);
    const QFont lineFont = pixelFont(option.font, textCaption);
    const QFontMetrics titleMetrics(titleFont), lineMetrics(lineFont);
    // Centres the two lines as one block. With heights of 20 and 16 around a centre of 40, the
    // title starts at 22, the second line at 42, and the block ends at 58.
    const int top = row.center().y() - (titleMetrics.height() + lineMetrics.height()) / 2;
    painter.setFont(titleFont);
    painter.setPen(colors.primaryText);
    painter.drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, width));
    painter.setFont(lineFont);
    painter.setPen(colors.secondaryText);
    painter.drawText(QRect(left, top + titleMetrics.height(), width, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     lineMetrics.elidedText(index.data(SearchResultsModel::SubtitleRole).toString(), Qt::ElideRight, width));
    if (option.state & QStyle::State_HasFocus) {
        // The focused row grows by 4 %, as focused tiles do.
        paintFocusRing(painter, theme, card, radiusMedium, 1.0);
    }
}

void SearchRowDelegate::paintThumb(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                   const QRectF &thumb) const
{
    const AppTheme &theme = windowThemeOf(option.widget);
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const auto kind = SearchKind(index.data(SearchResultsModel::HitKindRole).toInt());
    QPainterPath box;
    box.addRoundedRect(thumb, radiusSmall, radiusSmall);
    // The fill goes down first: it is the ground for the glyph and shows around a logo that does
    // not cover the box.
    painter.fillPath(box, colors.subtleSurface);
    const QImage image = thumbImage(option, index, thumb.size().toSize());
    if (image.isNull()) {
        paintGlyph(painter, kindGlyph(kind), colors.tertiaryText, thumb, iconSmall);
        return;
    }
    if (kind != SearchKind::channel) {
        paintImage(painter, thumb, radiusSmall, image);
        return;
    }
    // A logo keeps its proportions and is drawn whole inside a margin: in a box of 36 x 52, a 200
    // x 100 logo becomes 36 x 18. Smaller logos are scaled up in the same way.
    const QSizeF fitted = QSizeF(image.size()).scaled(thumb.size() - QSizeF(space1, space1), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(thumb.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
}

QImage SearchRowDelegate::thumbImage(const QStyleOptionViewItem &option, const QModelIndex &index, QSize size) const
{
    const QUrl url = index.data(SearchResultsModel::ImageRole).toUrl();
    const auto kind = SearchKind(index.data(SearchResultsModel::HitKindRole).toInt());
    // Channels always take the plain image path, since the poster look-up asks for a film or a
    // series by title and year.
    if (!m_posters || kind == SearchKind::channel)
        return imageFor(m_images, url, size, option.widget);
    Tile tile;
    tile.image = url;
    const QVariant year = index.data(SearchResultsModel::YearRole);
    // The query tells a missing year from a given one, so an invalid variant becomes an empty
    // optional rather than an empty string.
    tile.lookup = TmdbQuery{index.data().toString(), year.isValid() ? std::optional(year.toString()) : std::nullopt,
                            kind == SearchKind::series ? TmdbKind::tv : TmdbKind::movie};
    // The callback may come after the view is gone; the guarded pointer is null by then and the
    // call does nothing. The cast is needed because the style option holds its widget as const,
    // while update() is not a const method.
    QPointer<QWidget> view(const_cast<QWidget *>(option.widget));
    return m_posters->poster(tile, size, [view] {
                        if (view)
                            view->update();
                    })
        .value_or(QImage());
}

}  // namespace velmora
