#include "ui/screens/guide/epg_grid_view.h"

#include "ui/models/delegate_painting.h"
#include "ui/screens/guide/guide_catchup.h"
#include "ui/screens/guide/guide_layout.h"
#include "ui/models/loader_image_source.h"
#include "ui/screens/guide/guide_texts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"

#include <QEasingCurve>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace velmora {

namespace {

using namespace guide;
using tokens::space1;
using tokens::space2;

constexpr int kDivider = 1;
const QString kReplayGlyph = QStringLiteral("\u21BB");

QColor withAlpha(QColor c, double opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QFont sized(const QFont &base, int px, QFont::Weight weight = QFont::Normal)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

// Up to two lines of text inside rect, the second elided; one line when it fits.
void drawTwoLines(QPainter &p, const QRectF &rect, const QString &text, const QFont &font,
                  Qt::Alignment vertical = Qt::AlignTop)
{
    if (rect.width() <= 1 || text.isEmpty())
        return;
    const QFontMetricsF fm(font);
    p.setFont(font);
    if (fm.horizontalAdvance(text) <= rect.width()) {
        p.drawText(rect, int(Qt::AlignLeft | vertical) | Qt::TextSingleLine, text);
        return;
    }
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(rect.width());
    const int firstLength = first.textLength();
    layout.endLayout();
    const QString rest = text.mid(firstLength).trimmed();
    const qreal lineHeight = fm.height();
    const bool twoFit = rect.height() >= 2 * lineHeight;
    const qreal blockHeight = twoFit && !rest.isEmpty() ? 2 * lineHeight : lineHeight;
    qreal y = rect.top();
    if (vertical & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - blockHeight) / 2;
    if (!twoFit || rest.isEmpty()) {
        p.drawText(QRectF(rect.left(), y, rect.width(), lineHeight), Qt::AlignLeft | Qt::TextSingleLine,
                   fm.elidedText(text, Qt::ElideRight, rect.width()));
        return;
    }
    p.drawText(QRectF(rect.left(), y, rect.width(), lineHeight), Qt::AlignLeft | Qt::TextSingleLine,
               text.left(firstLength).trimmed());
    p.drawText(QRectF(rect.left(), y + lineHeight, rect.width(), lineHeight), Qt::AlignLeft | Qt::TextSingleLine,
               fm.elidedText(rest, Qt::ElideRight, rect.width()));
}

// A small television: the screen and its two antennae.
void paintTvIcon(QPainter &p, const QRectF &box, const QColor &color)
{
    const qreal s = box.width();
    const QRectF screen(box.left(), box.top() + s * 0.3, s, s * 0.6);
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(screen, 2, 2);
    const QPointF top(box.center().x(), screen.top());
    p.drawLine(top, QPointF(box.left() + s * 0.3, box.top() + s * 0.05));
    p.drawLine(top, QPointF(box.right() - s * 0.3, box.top() + s * 0.05));
}

}  // namespace

EpgGridView::EpgGridView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("epgGrid"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(kStepMinutes * kPxPerMinute);
    verticalScrollBar()->setSingleStep(kRowHeight);
    m_jump.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_jump, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { horizontalScrollBar()->setValue(v.toInt()); });
    connect(horizontalScrollBar(), &QScrollBar::sliderPressed, &m_jump, &QVariantAnimation::stop);
    m_tooltipTimer.setSingleShot(true);
    m_tooltipTimer.setInterval(kTooltipDelayMs);
    connect(&m_tooltipTimer, &QTimer::timeout, this, &EpgGridView::showTooltip);
    updateRanges();
}

void EpgGridView::setGuide(QList<Channel> rows, EpgIndex index, QDateTime gridStart, qsizetype guideCount)
{
    m_rows = std::move(rows);
    m_index = std::move(index);
    if (gridStart != m_gridStart || m_ticks.isEmpty()) {
        m_gridStart = std::move(gridStart);
        m_gridStartMs = m_gridStart.toMSecsSinceEpoch();
        m_ticks = rulerTicks(m_gridStart);
    }
    m_guideCount = guideCount;
    m_rowProgrammes.clear();
    m_rowProgrammes.reserve(m_rows.size());
    const EpgIndex::ChannelMap byChannel = m_index.byChannel();
    for (const Channel &c : m_rows)
        m_rowProgrammes.append(c.epgChannelId ? byChannel.value(*c.epgChannelId) : EpgIndex::Programmes());
    m_pressed.reset();
    updateRanges();
    viewport()->update();
}

void EpgGridView::setNow(const QDateTime &now)
{
    m_now = now;
    m_nowMs = now.toMSecsSinceEpoch();
    viewport()->update();
}

int EpgGridView::offset() const
{
    return horizontalScrollBar()->value();
}

int EpgGridView::maxOffset() const
{
    return horizontalScrollBar()->maximum();
}

void EpgGridView::animateTo(int target, int durationMs)
{
    m_jump.stop();
    const int to = std::clamp(target, 0, maxOffset());
    m_jump.setStartValue(offset());
    m_jump.setEndValue(to);
    m_jump.setDuration(durationMs);
    m_jump.start();
}

bool EpgGridView::isAnimating() const
{
    return m_jump.state() == QAbstractAnimation::Running;
}

int EpgGridView::rowsTop() const
{
    return kRulerHeight + kDivider;
}

void EpgGridView::updateRanges()
{
    const QSize area = viewport()->size();
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, std::max(0, kGridWidth - (area.width() - kChannelColumn)));
    h->setPageStep(std::max(1, area.width() - kChannelColumn));
    QScrollBar *v = verticalScrollBar();
    const int rowsHeight = int(m_rows.size()) * kRowHeight;
    const int visible = std::max(0, area.height() - rowsTop());
    v->setRange(0, std::max(0, rowsHeight - visible));
    v->setPageStep(std::max(kRowHeight, visible));
}

void EpgGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
}

EpgIndex::Programmes EpgGridView::programmesOf(int row) const
{
    return m_rowProgrammes.value(row);
}

std::optional<EpgGridView::Hit> EpgGridView::hitAt(const QPoint &pos) const
{
    if (pos.y() < rowsTop())
        return std::nullopt;
    const int row = (pos.y() - rowsTop() + verticalScrollBar()->value()) / kRowHeight;
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    if (pos.x() < kChannelColumn)
        return Hit{row, std::nullopt};
    const int x = pos.x() - kChannelColumn + offset();
    const int yInRow = (pos.y() - rowsTop() + verticalScrollBar()->value()) % kRowHeight;
    if (yInRow < kBlockInset || yInRow >= kRowHeight - kBlockInset)
        return std::nullopt;
    std::optional<qsizetype> found;
    forEachBlock(programmesOf(row), m_gridStartMs, x, x + 1,
                 [&](qsizetype i, const BlockSpan &) {
                     if (!found)
                         found = i;
                 });
    if (!found)
        return std::nullopt;
    return Hit{row, found};
}

QRect EpgGridView::blockRect(int row, qsizetype programme) const
{
    const EpgIndex::Programmes list = programmesOf(row);
    const BlockSpan span = spanOf(list.startMs(programme), list.stopMs(programme), m_gridStartMs);
    const int y = rowsTop() + row * kRowHeight - verticalScrollBar()->value();
    return QRect(kChannelColumn + span.left - offset(), y + kBlockInset, span.width, kRowHeight - 2 * kBlockInset);
}

void EpgGridView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    if (m_logos && event->rect() == viewport()->rect())
        m_logos->keepOnlyAskedSinceLastCall();
    paintFrame(p, event->rect());
}

void EpgGridView::paintFrame(QPainter &p, const QRect &area)
{
    const AppTheme &theme = themeAt(this);
    const ColorScheme &s = theme.scheme;
    const QRect all = viewport()->rect();
    p.fillRect(area, s.surface);
    p.setRenderHint(QPainter::Antialiasing);

    const qint64 nowMs = m_nowMs;
    const int top = rowsTop();
    const int scrollY = verticalScrollBar()->value();
    if (m_rows.isEmpty()) {
        p.setPen(AppColors::of(this).secondaryText);
        p.setFont(sized(font(), tokens::textBody));
        p.drawText(QRect(0, top, all.width(), all.height() - top), Qt::AlignCenter,
                   QStringLiteral("No channels match this guide filter."));
    } else {
        const int first = std::max(0, (area.top() - top + scrollY) / kRowHeight);
        const int last = std::min(int(m_rows.size()) - 1, (area.bottom() - top + scrollY) / kRowHeight);
        p.save();
        p.setClipRect(QRect(0, top, all.width(), all.height() - top));
        for (int row = first; row <= last; ++row)
            paintRow(p, row, top + row * kRowHeight - scrollY, area.left(), area.right() + 1, nowMs);
        paintNowLine(p, all);
        p.restore();
    }
    paintHeader(p, all);
}

void EpgGridView::paintHeader(QPainter &p, const QRect &all)
{
    const AppTheme &theme = themeAt(this);
    const ColorScheme &s = theme.scheme;
    const AppColors colors = AppColors::of(this);
    const QRect ruler(kChannelColumn, 0, all.width() - kChannelColumn, kRulerHeight);
    p.fillRect(ruler, s.surface);

    p.save();
    p.setClipRect(ruler);
    const int off = offset();
    const QFont timeFont = sized(font(), kRulerTimePx);
    const QFont dateFont = sized(font(), kRulerDatePx, QFont::DemiBold);
    const QFontMetrics timeMetrics(timeFont);
    const QFontMetrics dateMetrics(dateFont);
    for (qsizetype t = 0; t < m_ticks.size(); ++t) {
        const int m = int(t) * kTickMinutes;
        const int x = kChannelColumn + m * kPxPerMinute - off;
        if (x + kTickMinutes * kPxPerMinute < ruler.left() || x > ruler.right())
            continue;
        p.fillRect(QRect(x, 0, 1, kRulerHeight), s.outline);
        p.setPen(colors.secondaryText);
        p.setFont(timeFont);
        p.drawText(QPoint(x + space1, kRulerTimeTop + timeMetrics.ascent()), m_ticks[t].time);
        if (!m_ticks[t].date.isEmpty()) {
            p.setPen(theme.accent);
            p.setFont(dateFont);
            p.drawText(QPoint(x + space1, kRulerDateTop + dateMetrics.ascent()), m_ticks[t].date);
        }
    }
    p.restore();

    const QRect cell(0, 0, kChannelColumn, kRulerHeight);
    p.fillRect(cell, s.surfaceContainerLow);
    QFont countFont = sized(font(), kHeaderCountPx, QFont::DemiBold);
    countFont.setLetterSpacing(QFont::AbsoluteSpacing, kHeaderLetterSpacing);
    p.setFont(countFont);
    p.setPen(colors.secondaryText);
    p.drawText(cell.adjusted(tokens::space3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(m_rows.size()) + QStringLiteral(" CHANNELS"));
    p.fillRect(QRect(0, kRulerHeight, all.width(), kDivider), s.outlineVariant);
}

void EpgGridView::paintRow(QPainter &p, int row, int y, int left, int right, qint64 nowMs)
{
    const AppTheme &theme = themeAt(this);
    const ColorScheme &s = theme.scheme;
    const AppColors colors = AppColors::of(this);
    const Channel &channel = m_rows[row];

    const int off = offset();
    const int fromX = std::max(0, left - kChannelColumn) + off;
    const int toX = right - kChannelColumn + off;
    if (toX > fromX) {
        p.save();
        p.setClipRect(QRect(kChannelColumn, y, viewport()->width() - kChannelColumn, kRowHeight), Qt::IntersectClip);
        const QFont plain = sized(font(), kBlockTextPx);
        const QFont live = sized(font(), kBlockTextPx, QFont::DemiBold);
        const QFont icon = sized(font(), kReplayIcon);
        const QColor catchupBorder = theme.catchupBorder;
        const EpgIndex::Programmes list = programmesOf(row);
        forEachBlock(list, m_gridStartMs, fromX, toX, [&](qsizetype i, const BlockSpan &span) {
            const qint64 start = list.startMs(i);
            const qint64 stop = list.stopMs(i);
            const bool isOn = isLive(start, stop, nowMs);
            const bool mark = !isOn && hasCatchupMark(channel, start, stop, nowMs);
            const QRectF box(kChannelColumn + span.left - off, y + kBlockInset, span.width,
                             kRowHeight - 2 * kBlockInset);
            const QColor border = isOn ? theme.accent : mark ? catchupBorder : s.outline;
            const qreal width = isOn ? kLiveBorder : 1.0;
            p.setPen(QPen(border, width));
            p.setBrush(isOn ? withAlpha(s.primary, kLiveFillOpacity) : s.surfaceContainerHigh);
            const qreal half = width / 2;
            p.drawRoundedRect(box.adjusted(half, half, -half, -half), kBlockRadius, kBlockRadius);
            // A block cut by the channel column keeps its title in view.
            QRectF text = box.adjusted(space2, space1 + 2, -space1, -space1);
            text.setLeft(std::max(text.left(), qreal(kChannelColumn + space2)));
            if (text.width() < space2)
                return;
            p.save();
            p.setClipRect(box, Qt::IntersectClip);
            if (mark) {
                p.setPen(theme.accent);
                p.setFont(icon);
                const QFontMetricsF fm(icon);
                p.drawText(QPointF(text.left(), text.top() + fm.ascent() + 1), kReplayGlyph);
                text.setLeft(text.left() + fm.horizontalAdvance(kReplayGlyph) + 3);
            }
            p.setPen(isOn ? s.primary : colors.primaryText);
            drawTwoLines(p, text, list.title(i), isOn ? live : plain);
            p.restore();
        });
        p.restore();
    }
    if (left < kChannelColumn)
        paintChannelCell(p, channel, QRect(0, y, kChannelColumn, kRowHeight));
}

void EpgGridView::paintChannelCell(QPainter &p, const Channel &channel, const QRect &cell)
{
    const AppTheme &theme = themeAt(this);
    const ColorScheme &s = theme.scheme;
    const AppColors colors = AppColors::of(this);
    p.fillRect(cell, s.surfaceContainerLow);
    p.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), s.outlineVariant);
    p.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), s.outlineVariant);

    const QRectF logo(cell.left() + tokens::space3, cell.center().y() - kLogoSize / 2.0 + 1, kLogoSize, kLogoSize);
    const QUrl url = channel.logo ? QUrl(*channel.logo) : QUrl();
    const bool hasLogo = channel.logo && !channel.logo->isEmpty();
    const QImage image = hasLogo && m_logos ? imageFor(m_logos, url, QSize(kLogoSize, kLogoSize), viewport()) : QImage();
    if (!image.isNull()) {
        // Contained: the whole logo inside the box, keeping its shape.
        const QSizeF fitted = QSizeF(image.size()).scaled(logo.size(), Qt::KeepAspectRatio);
        const QRectF target(logo.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        QPainterPath clip;
        clip.addRoundedRect(logo, kLogoRadius, kLogoRadius);
        p.save();
        p.setClipPath(clip, Qt::IntersectClip);
        p.drawImage(target, image);
        p.restore();
    } else if (!hasLogo || !m_logos || m_logos->failed(url, QSize(kLogoSize, kLogoSize))) {
        const QRectF icon(logo.center().x() - kTvIcon / 2.0, logo.center().y() - kTvIcon / 2.0, kTvIcon, kTvIcon);
        paintTvIcon(p, icon, colors.tertiaryText);
    } else {
        // Still loading: an empty box of the logo's size, so nothing jumps when it arrives.
        p.setPen(Qt::NoPen);
        p.setBrush(colors.subtleSurface);
        p.drawRoundedRect(logo, kLogoRadius, kLogoRadius);
    }
    const QRectF name(logo.right() + space2, cell.top() + space1, cell.right() - logo.right() - space2 - space2,
                      cell.height() - 2 * space1);
    p.setPen(colors.primaryText);
    drawTwoLines(p, name, channel.name, sized(font(), kChannelNamePx), Qt::AlignVCenter);
}

void EpgGridView::paintNowLine(QPainter &p, const QRect &all)
{
    if (!m_now.isValid())
        return;
    const int x = kChannelColumn + int((m_nowMs - m_gridStartMs) / 60'000 * kPxPerMinute) - offset();
    if (x < kChannelColumn - kNowDot || x > all.right())
        return;
    const AppTheme &theme = themeAt(this);
    p.save();
    p.setClipRect(QRect(kChannelColumn, 0, all.width() - kChannelColumn, all.height()));
    p.fillRect(QRect(x, rowsTop(), kNowLineWidth, all.height() - rowsTop()), theme.accent);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.accent);
    p.drawEllipse(QRectF(x - 4, rowsTop() - 4, kNowDot, kNowDot));
    p.restore();
}

void EpgGridView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : std::nullopt;
    QAbstractScrollArea::mousePressEvent(event);
}

void EpgGridView::mouseReleaseEvent(QMouseEvent *event)
{
    const auto pressed = std::exchange(m_pressed, std::nullopt);
    QAbstractScrollArea::mouseReleaseEvent(event);
    if (!pressed || event->button() != Qt::LeftButton)
        return;
    const auto released = hitAt(event->position().toPoint());
    if (!released || released->row != pressed->row || released->programme != pressed->programme)
        return;
    if (released->programme)
        Q_EMIT programmeTapped(released->row, *released->programme);
    else
        Q_EMIT channelTapped(released->row);
}

void EpgGridView::mouseMoveEvent(QMouseEvent *event)
{
    m_hoverPos = event->position().toPoint();
    const auto hit = hitAt(m_hoverPos);
    viewport()->setCursor(hit ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hit) {
        m_tooltipTimer.start();
    } else {
        m_tooltipTimer.stop();
        QToolTip::hideText();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void EpgGridView::leaveEvent(QEvent *event)
{
    m_tooltipTimer.stop();
    QAbstractScrollArea::leaveEvent(event);
}

void EpgGridView::wheelEvent(QWheelEvent *event)
{
    m_jump.stop();
    QAbstractScrollArea::wheelEvent(event);
}

bool EpgGridView::viewportEvent(QEvent *event)
{
    // Tooltips come from the hover timer, after the guide's own delay.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

void EpgGridView::showTooltip()
{
    const auto hit = hitAt(m_hoverPos);
    if (!hit)
        return;
    if (!hit->programme) {
        // The cell elides long names.
        const QRect cell(0, rowsTop() + hit->row * kRowHeight - verticalScrollBar()->value(), kChannelColumn, kRowHeight);
        QToolTip::showText(viewport()->mapToGlobal(m_hoverPos), m_rows[hit->row].name, viewport(), cell);
        return;
    }
    const EpgProgramme programme = programmesOf(hit->row)[*hit->programme];
    QToolTip::showText(viewport()->mapToGlobal(m_hoverPos), programmeTooltip(programme), viewport(),
                       blockRect(hit->row, *hit->programme));
}

}  // namespace velmora
