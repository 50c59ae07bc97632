/*
 * Paints one tile of a grid or rail in one of two looks and reports the cell size each needs. The
 * plain look reads the model through its roles; the poster look, switched on by setPosterLook,
 * takes the whole Tile and draws shade, watched bar and badges over the picture. sizeHint and the
 * painting code work out the same geometry separately, so a change to a gap, margin or font size
 * has to be made in both. Pictures are asked for while painting, and a tile without one gets a
 * glyph or placeholder.
 */
#include "ui/models/tile_delegate.h"

#include "ui/models/delegate_painting.h"
#include "ui/models/image_source.h"
#include "ui/models/poster_badges.h"
#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/poster_look.h"
#include "ui/theme/theme_tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace velmora {

namespace {

using namespace tokens;

// Room around the picture for the focus ring's glow and growth.
constexpr int kMargin = focusGlow + focusRingWidth + space1;

// Must match paint(), which leaves space2 below the picture and then one line of this font.
int titleHeight(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(textBody);
    return QFontMetrics(font).height() + space2;
}

}  // namespace

TileDelegate::TileDelegate(QSize imageSize, ImageSource *images, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_imageSize(imageSize)
    , m_images(images)
{
}

// A null posters still switches the look, and each tile then gets the placeholder. Cell sizes
// change too and no signal tells the view, so call this before the view lays out its items.
void TileDelegate::setPosterLook(PosterSource *posters)
{
    m_posters = posters;
    m_posterLook = true;
}

int TileDelegate::posterTextHeight(const QFont &base) const
{
    QFont title = base;
    title.setPixelSize(textCaption);
    QFont subtitle = base;
    subtitle.setPixelSize(textMinor);
    // Counts the subtitle line even for a tile without one, so that cells keep one height.
    return poster_look::titleGap + QFontMetrics(title).height() + poster_look::subtitleGap
           + QFontMetrics(subtitle).height();
}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Room is added above and at both sides but not below, where the text follows the picture.
    if (m_posterLook)
        return QSize(m_imageSize.width() + 2 * m_posterRoom, m_posterRoom + m_imageSize.height() + posterTextHeight(option.font));
    return QSize(m_imageSize.width() + 2 * kMargin, m_imageSize.height() + titleHeight(option.font) + 2 * kMargin);
}

void TileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_posterLook) {
        // The poster look needs a Tile, so an index from another model, a proxy included, paints
        // nothing.
        const auto *model = qobject_cast<const TileListModel *>(index.model());
        if (const Tile *tile = model ? model->tileAt(index) : nullptr)
            paintPoster(painter, option, *tile);
        return;
    }
    const AppTheme &theme = themeAt(option.widget);
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // Centred across the cell: a 200 wide image in a 240 wide cell starts 20 in.
    const QRectF picture(option.rect.left() + (option.rect.width() - m_imageSize.width()) / 2.0,
                         option.rect.top() + kMargin, m_imageSize.width(), m_imageSize.height());
    const QString title = index.data(Qt::DisplayRole).toString();
    QPainterPath shape;
    shape.addRoundedRect(picture, radiusCard, radiusCard);
    const QImage image = imageFor(m_images, index.data(TileListModel::ImageRole).toUrl(), m_imageSize, option.widget);
    const QString glyph = index.data(TileListModel::GlyphRole).toString();
    // An image wins over a glyph, and the placeholder made from the title is the last resort.
    if (!image.isNull()) {
        paintImage(*painter, picture, radiusCard, image);
    } else if (!glyph.isEmpty()) {
        const QVariant tint = index.data(TileListModel::TintRole);
        painter->fillPath(shape, tint.isValid() ? tint.value<QColor>() : colors.subtleSurface);
        QFont font = option.font;
        font.setPixelSize(int(picture.height() * 0.42));
        painter->setFont(font);
        painter->setPen(colors.primaryText);
        painter->drawText(picture, Qt::AlignCenter, glyph);
    } else {
        paintPlaceholder(*painter, theme, picture, radiusCard, title);
    }
    // Comes after the picture so that it veils whichever of the three was painted; the hover tint
    // then goes over both.
    if (index.data(TileListModel::LoadingRole).toBool()) {
        QColor shade = theme.scheme.surface;
        shade.setAlphaF(0.55);
        painter->fillPath(shape, shade);
    }
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = colors.primaryText;
        hover.setAlphaF(0.06);
        painter->fillPath(shape, hover);
    }

    QFont titleFont = option.font;
    titleFont.setPixelSize(textBody);
    painter->setFont(titleFont);
    painter->setPen((option.state & QStyle::State_HasFocus) ? colors.primaryText : colors.secondaryText);
    const QRect titleRect(option.rect.left() + kMargin, int(picture.bottom()) + space2,
                          option.rect.width() - 2 * kMargin, QFontMetrics(titleFont).height());
    painter->drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop,
                      QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, titleRect.width()));

    // Last, so the ring lies over picture and veil; outside a TileGridView there is no animated
    // value and it is drawn in full.
    if (option.state & QStyle::State_HasFocus) {
        const auto *grid = qobject_cast<const TileGridView *>(option.widget);
        paintFocusRing(*painter, theme, picture, radiusCard, grid ? grid->focusEmphasis() : 1.0);
    }
    painter->restore();
}

void TileDelegate::paintPoster(QPainter *painter, const QStyleOptionViewItem &option, const Tile &tile) const
{
    // Rails and grids are transparent lists whose own palette reads as dark: take the window's theme.
    const AppTheme &theme = windowThemeOf(option.widget);
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const auto *grid = qobject_cast<const TileGridView *>(option.widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const QRectF box(option.rect.left() + (option.rect.width() - m_imageSize.width()) / 2.0, option.rect.top() + m_posterRoom,
                     m_imageSize.width(), m_imageSize.height());
    const qreal hover = grid ? grid->hoverEmphasis(option.index) : 0.0;
    // Scales about the middle of the box, as scale() alone works from the origin. With a
    // hoverScale of 1.1, half emphasis gives 1.05; title, badges and ring grow along, since this
    // lasts until the final restore().
    const qreal scale = 1.0 + (poster_look::hoverScale - 1.0) * hover;
    painter->translate(box.center());
    painter->scale(scale, scale);
    painter->translate(-box.center());

    // This inner save confines the rounded clip to picture, shade and watched bar. Badges and text
    // are painted after it is lifted; the text below the box would otherwise be cut away.
    painter->save();
    QPainterPath shape;
    shape.addRoundedRect(box, poster_look::radius, poster_look::radius);
    painter->setClipPath(shape);
    QPointer<QWidget> view(const_cast<QWidget *>(option.widget));
    const std::optional<QImage> picture = m_posters ? m_posters->poster(tile, m_imageSize, [view] {
        if (view)
            view->update();
    })
                                                    : std::nullopt;
    // Without a look-up the placeholder shows a film.
    const TmdbKind kind = tile.lookup ? tile.lookup->kind : TmdbKind::movie;
    // A picture not yet at hand and a null picture get the same placeholder.
    if (picture && !picture->isNull())
        paintImage(*painter, box, poster_look::radius, *picture);
    else
        paintPosterPlaceholder(*painter, box, kind, option.widget);
    paintShade(*painter, box);
    if (tile.progress > 0)
        paintWatchedBar(*painter, box, tile.progress);
    painter->restore();
    if (showsCount(tile.count))
        paintCountBadge(*painter, box, *tile.count, option.font);
    if (tile.source)
        paintSourceBadge(*painter, box, *tile.source);
    if (showsRating(tile.rating))
        paintRatingPill(*painter, box, *tile.rating, option.font);

    QFont titleFont = option.font;
    titleFont.setPixelSize(textCaption);
    titleFont.setWeight(QFont::Medium);
    const QFontMetrics titleMetrics(titleFont);
    const QRectF titleRect(box.left(), box.bottom() + poster_look::titleGap, box.width(), titleMetrics.height());
    painter->setFont(titleFont);
    painter->setPen(colors.primaryText);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignTop,
                      titleMetrics.elidedText(tile.title, Qt::ElideRight, int(titleRect.width())));
    if (!tile.subtitle.isEmpty()) {
        QFont subtitleFont = option.font;
        subtitleFont.setPixelSize(textMinor);
        const QFontMetrics subtitleMetrics(subtitleFont);
        const QRectF subtitleRect(box.left(), titleRect.bottom() + poster_look::subtitleGap, box.width(),
                                  subtitleMetrics.height());
        painter->setFont(subtitleFont);
        painter->setPen(colors.tertiaryText);
        painter->drawText(subtitleRect, Qt::AlignLeft | Qt::AlignTop,
                          subtitleMetrics.elidedText(tile.subtitle, Qt::ElideRight, int(subtitleRect.width())));
    }
    // Drawn with the hover scale still in force, so the ring fits the enlarged card.
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(*painter, theme, box, poster_look::radius, grid ? grid->focusEmphasis() : 1.0);
    painter->restore();
}

}  // namespace velmora
