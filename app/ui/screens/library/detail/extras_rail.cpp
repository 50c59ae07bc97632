/*
 * Watches the extras of one film and shows them as a strip that scrolls sideways, hidden whenever
 * there is nothing to show. The constructor builds the header, the scroll area and the empty strip
 * before it starts the watch, because showExtras inserts its tiles into m_row. Each tile asks for
 * its own picture, paints itself, and reports a click or key through the rail's callback with its
 * own copy of the extra.
 */
#include "ui/screens/library/detail/extras_rail.h"

#include "data/catalogue/item_extras.h"
#include "ui/screens/library/library_layout.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/detail_tokens.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

// Multiplied before dividing, as 9 / 16 alone is zero in whole numbers. A width of 160 gives 90.
constexpr int kThumbHeight = extraTileWidth * 9 / 16;

// One trailer: its picture with a play mark, the title on one line, the kind under it.
class ExtraTile : public QWidget
{
public:
    ExtraTile(const ExtraItem &extra, const std::shared_ptr<ImageLoader> &images, std::function<void()> onPlay,
              QWidget *parent)
        : QWidget(parent)
        , m_extra(extra)
        , m_onPlay(std::move(onPlay))
    {
        setObjectName(QStringLiteral("extraTile"));
        setFixedWidth(extraTileWidth);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(extra.title);
        setAccessibleName(extra.title);
        // Room for the title and kind lines, measured with the widget's own font, though
        // paintEvent draws both at their own pixel sizes.
        const int textHeight = fontMetrics().height() * 2 + space1 * 2;
        setFixedHeight(kThumbHeight + textHeight);
        // Without a loader or a thumbnail address the tile keeps its plain surface. The callback
        // holds a bare this, so the tile owns the request and the two go together.
        if (images && !extra.thumb.isEmpty())
            m_request = images->request(QUrl(extra.thumb), QSize(extraTileWidth, kThumbHeight), [this](const QImage &image) {
                m_picture = image;
                update();
            });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColors colors = AppColors::of(this);
        const QRectF thumb(0, 0, width(), kThumbHeight);
        QPainterPath clip;
        clip.addRoundedRect(thumb, radiusMedium, radiusMedium);
        painter.fillPath(clip, colors.subtleSurface);
        if (!m_picture.isNull()) {
            // The clip is undone after the picture; otherwise it would cut away the title and the
            // outer half of the focus ring.
            painter.save();
            painter.setClipPath(clip);
            // Scales the picture to cover the thumbnail and centres it, leaving the overhang to
            // the clip. A 400 by 300 picture on a 160 by 90 thumbnail becomes 160 by 120 and loses
            // 15 pixels at the top and at the bottom.
            const QSizeF shown = QSizeF(m_picture.size()).scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(QRectF(thumb.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), m_picture);
            painter.restore();
        }
        if (hasFocus()) {
            painter.setPen(QPen(activeTheme().accent, focusRingWidth));
            painter.drawPath(clip);
        }
        const QRect mark(int(thumb.center().x()) - textIcon, int(thumb.center().y()) - textIcon, textIcon * 2, textIcon * 2);
        lineIcon(LineGlyph::playCircle, QColor::fromRgba(detailOnArtwork)).paint(&painter, mark);
        QFont titleFont = font();
        titleFont.setPixelSize(textCaption);
        titleFont.setWeight(QFont::Medium);
        painter.setFont(titleFont);
        painter.setPen(colors.primaryText);
        const QFontMetrics titleMetrics(titleFont);
        const QRect titleLine(0, kThumbHeight + space1, width(), titleMetrics.height());
        painter.drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(m_extra.title, Qt::ElideRight, width()));
        QFont kindFont = font();
        kindFont.setPixelSize(textMinor);
        painter.setFont(kindFont);
        painter.setPen(colors.tertiaryText);
        // QRect::bottom() is the last row inside the rectangle, so one more is the first free row
        // under the title.
        painter.drawText(QRect(0, titleLine.bottom() + 1, width(), QFontMetrics(kindFont).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_extra.kind);
    }
    // As the release has to land inside the tile, dragging off it cancels the click.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onPlay();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            m_onPlay();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    ExtraItem m_extra;
    std::function<void()> m_onPlay;
    QImage m_picture;
    std::unique_ptr<ImageRequest> m_request;
};

}  // namespace

ExtrasRail::ExtrasRail(ProviderContainer &container, std::shared_ptr<ImageLoader> images, IptvProviderPtr provider,
                       QString nativeId, std::function<void(const ExtraItem &)> onPlay, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_images(std::move(images))
    , m_onPlay(std::move(onPlay))
{
    setObjectName(QStringLiteral("extrasRail"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new RailHeader(QStringLiteral("Extras"), {}, this));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("extrasScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *strip = new QWidget(scroll);
    strip->setObjectName(QStringLiteral("extrasStrip"));
    m_row = new QHBoxLayout(strip);
    m_row->setContentsMargins(0, 0, 0, space2);
    m_row->setSpacing(detailRailGap);
    // This stretch stays the last item and keeps a few tiles packed to the left when the strip is
    // wider than they are.
    m_row->addStretch(1);
    scroll->setWidget(strip);
    column->addWidget(scroll);
    hide();
    // Started last, so that a value delivered straight away finds the strip ready. Loading and
    // failure both arrive as an empty list, which keeps the rail hidden.
    m_watch(extrasProvider(ItemRefKey{std::move(nativeId), std::move(provider)}),
            [this](const AsyncValue<QList<ExtraItem>> &extras) { showExtras(extras.valueOr({})); });
}

void ExtrasRail::showExtras(const QList<ExtraItem> &extras)
{
    // An unchanged list keeps its tiles and the pictures they have loaded. An empty list always
    // goes on, so that visibility is still settled below.
    if (extras == m_extras && !m_tiles.isEmpty())
        return;
    m_extras = extras;
    // Pointers taken from tiles() earlier are dead from here on.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    int height = 0;
    for (const ExtraItem &extra : extras) {
        auto *tile = new ExtraTile(extra, m_images, [this, extra] { m_onPlay(extra); }, m_row->parentWidget());
        // The last index belongs to the stretch, so each tile lands just before it and the order
        // is kept: the first goes in at 0, the second at 1.
        m_row->insertWidget(m_row->count() - 1, tile);
        m_tiles.append(tile);
        // Tiles are all built to one height, so the last one speaks for the row.
        height = tile->height();
    }
    // Tile, the strip's bottom margin and the horizontal scroll bar together. With the vertical
    // bar switched off, anything less would leave part of the tiles out of reach.
    if (auto *scroll = findChild<QScrollArea *>())
        scroll->setFixedHeight(height + space2 + scroll->horizontalScrollBar()->sizeHint().height());
    setVisible(!m_tiles.isEmpty());
}

}  // namespace velmora
