/*
 * Rebuilds a season's rows on demand and turns a click or key on a row into a call of the list's
 * play callback. setEpisodes deletes the widgets of the previous call, then works out for each
 * episode whether it is next up and how far it was watched, and hands both to a new EpisodeRow. A
 * row's content is fixed once it is built, so changed positions show only after another
 * setEpisodes. Hover and focus change just the background a row paints under its children.
 */
#include "ui/screens/library/detail/episode_list.h"

#include "ui/screens/library/detail/clamped_label.h"
#include "ui/screens/library/detail/detail_rules.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/detail_tokens.h"
#include "ui/theme/poster_look.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

// The number in its circle, and the accent "NEXT" tag at its top right.
class EpisodeBadge : public QWidget
{
public:
    // The widget is wider than its circle by space4, which gives the tag room to stick out on the
    // right. The width is the same without a tag, so titles line up down the list.
    EpisodeBadge(int number, bool next, QWidget *parent)
        : QWidget(parent)
        , m_number(number)
        , m_next(next)
    {
        setFixedSize(episodeBadge + space4, episodeBadge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColors colors = AppColors::of(this);
        const QRectF circle(0, 0, episodeBadge, episodeBadge);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.subtleSurface);
        painter.drawEllipse(circle);
        QFont number = font();
        number.setPixelSize(textBody);
        number.setBold(true);
        painter.setFont(number);
        painter.setPen(colors.primaryText);
        painter.drawText(circle, Qt::AlignCenter, QString::number(m_number));
        if (!m_next)
            return;
        QFont tag = font();
        tag.setPixelSize(textBadge);
        tag.setBold(true);
        const QFontMetrics metrics(tag);
        const QString text = QStringLiteral("NEXT");
        // Left edge plus box width comes to exactly width(), so the tag ends flush with the
        // widget's right edge and grows leftwards over the circle. It is painted after the circle
        // for that reason.
        const QRectF box(width() - metrics.horizontalAdvance(text) - space2, 0, metrics.horizontalAdvance(text) + space2,
                         metrics.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kAccentColor));
        painter.drawRoundedRect(box, radiusSmall / 2.0, radiusSmall / 2.0);
        painter.setFont(tag);
        painter.setPen(QColor::fromRgba(poster_look::badgeText));
        painter.drawText(box, Qt::AlignCenter, text);
    }

private:
    int m_number;
    bool m_next;
};

// The watched part of an episode, in the accent colour over the theme's track.
class WatchedBar : public QWidget
{
public:
    WatchedBar(double fraction, QWidget *parent)
        : QWidget(parent)
        , m_fraction(fraction)
    {
        setFixedHeight(progressLine);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppColors::of(this).subtleSurface);
        // A fraction of 0.25 on a 200 pixel bar fills 50 pixels. The value is not clamped here, so
        // callers pass 0 to 1.
        painter.fillRect(QRectF(0, 0, width() * m_fraction, height()), QColor::fromRgba(kAccentColor));
    }

private:
    double m_fraction;
};

}  // namespace

// Progress wins over the plot: an episode with both shows only the bar, and one with neither shows
// its title alone. m_showsPlot is set only where the plot label is really made, so it reports what
// is on screen, not what the episode holds.
EpisodeRow::EpisodeRow(const Episode &episode, bool nextUp, std::optional<double> progress, std::function<void()> onPlay,
                       QWidget *parent)
    : QWidget(parent)
    , m_episode(episode)
    , m_nextUp(nextUp)
    , m_progress(progress)
    , m_onPlay(std::move(onPlay))
{
    setObjectName(QStringLiteral("episodeRow"));
    // Focus by Tab and by click, without which keyPressEvent would not be reached.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(episode.title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space4, space3, space4, space3);
    row->setSpacing(space3);
    row->addWidget(new EpisodeBadge(episode.number, nextUp, this), 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(space1);
    auto *title = new ClampedLabel(1, this);
    title->setObjectName(QStringLiteral("episodeTitle"));
    title->setFullText(episode.title);
    text->addWidget(title);
    if (progress) {
        text->addWidget(new WatchedBar(*progress, this));
    } else if (episode.plot && !episode.plot->isEmpty()) {
        auto *plot = new ClampedLabel(episodePlotLines, this);
        plot->setObjectName(QStringLiteral("episodePlot"));
        plot->setFullText(*episode.plot);
        text->addWidget(plot);
        m_showsPlot = true;
    }
    // Takes up spare height, so a title without a plot stays at the top beside the badge.
    text->addStretch(1);
    row->addLayout(text, 1);
    row->addWidget(new LineIconLabel(LineGlyph::play, iconSize, [](const QWidget *w) {
        return AppColors::of(w).secondaryText;
    }, this), 0, Qt::AlignVCenter);
}

// Plays on release, and only while the pointer is still over the row, so dragging off the row
// before letting go cancels the click.
void EpisodeRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onPlay();
}

void EpisodeRow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        m_onPlay();
        return;
    }
    // Arrows walk the window's Tab order, not the list's rows, so Down on the last row moves on to
    // whatever takes focus after the list.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    }
    // The base class ignores keys it has no use for, which lets them travel on to the parent.
    QWidget::keyPressEvent(event);
}

void EpisodeRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void EpisodeRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void EpisodeRow::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void EpisodeRow::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void EpisodeRow::paintEvent(QPaintEvent *)
{
    if (!m_hovered && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the box's edge, so the inset keeps the outer part of the ring from
    // being cut off at the widget's border.
    const QRectF box = QRectF(rect()).adjusted(space1, 1, -space1, -1);
    painter.setPen(hasFocus() ? QPen(activeTheme().accent, focusRingWidth) : Qt::NoPen);
    painter.setBrush(AppColors::of(this).subtleSurface);
    painter.drawRoundedRect(box, radiusMedium, radiusMedium);
}

EpisodeList::EpisodeList(std::function<void(const Episode &)> onPlay, QWidget *parent)
    : QWidget(parent)
    , m_onPlay(std::move(onPlay))
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("episodeList"));
    m_column->setContentsMargins(space2, 0, space2, 0);
    m_column->setSpacing(0);
}

// Deletes the old rows at once, so pointers taken from rows() earlier are dead after this call.
// Deleting a widget also takes it out of m_column. m_items owns the clean-up of rows and dividers
// alike; m_rows repeats the rows only, so it is just cleared.
void EpisodeList::setEpisodes(const QList<Episode> &episodes, const QMap<QString, PlaybackPosition> &saved,
                              const std::optional<Episode> &nextUp, const QString &providerId)
{
    qDeleteAll(m_items);
    m_items.clear();
    m_rows.clear();
    for (const Episode &episode : episodes) {
        // A divider goes before each row but the first: three episodes give two dividers and five
        // items.
        if (!m_rows.isEmpty()) {
            QWidget *divider = makeDivider(QStringLiteral("episodeDivider"), this);
            m_column->addWidget(divider);
            m_items.append(divider);
        }
        // The map is keyed by provider and episode together, so the key must be built the same way
        // as when the position was saved. The iterator is read only after the check against
        // cend().
        const auto found = saved.constFind(catalogue_ids::episode(providerId, episode.nativeId));
        const std::optional<PlaybackPosition> position =
            found == saved.cend() ? std::nullopt : std::optional<PlaybackPosition>(*found);
        // Season and native id must both match. With no nextUp, or one from another season, no row
        // is tagged.
        const bool next = nextUp && nextUp->nativeId == episode.nativeId && nextUp->season == episode.season;
        // The episode is captured by value, because the row outlives this loop and may outlive the
        // caller's list.
        auto *row = new EpisodeRow(episode, next, episodeProgress(position), [this, episode] { m_onPlay(episode); }, this);
        m_column->addWidget(row);
        m_items.append(row);
        m_rows.append(row);
    }
}

}  // namespace velmora
