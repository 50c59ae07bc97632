#include "ui/screens/library/history_chart_view.h"

#include "ui/models/delegate_painting.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/library_tokens.h"
#include "ui/theme/theme_tokens.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

using namespace tokens;

namespace {

constexpr int kHeadingPx = textCaption;
constexpr int kLabelPx = textBadge + 1;


}  // namespace

HistoryChartView::HistoryChartView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("historyChart"));
    m_grow.setDuration(chartAnimationMs);
    m_grow.setStartValue(0.0);
    m_grow.setEndValue(1.0);
    m_grow.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_from.fill(chartBarMin);
    m_to.fill(chartBarMin);
}

std::array<int, kHistoryChartDays> HistoryChartView::barHeights() const
{
    std::array<int, kHistoryChartDays> heights{};
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = int(m_to[i] + 0.5);
    return heights;
}

void HistoryChartView::setChart(const HistoryChart &chart, const QDate &today)
{
    const double progress = m_grow.state() == QAbstractAnimation::Running ? m_grow.currentValue().toDouble() : 1.0;
    for (size_t i = 0; i < m_from.size(); ++i)
        m_from[i] = m_from[i] + (m_to[i] - m_from[i]) * progress;
    m_chart = chart;
    m_today = today;
    const qint64 maximum = chart.maximum();
    for (size_t i = 0; i < m_to.size(); ++i) {
        const double scaled = maximum > 0 ? double(chart.values[i]) / double(maximum) * chartBarMax : 0.0;
        m_to[i] = std::clamp(scaled, double(chartBarMin), double(chartBarMax));
    }
    m_grow.stop();
    m_grow.start();
    update();
}

QSize HistoryChartView::sizeHint() const
{
    const QFontMetrics heading(pixelFont(font(), kHeadingPx, QFont::DemiBold));
    return QSize(columnWide, space4 + heading.height() + space2 + chartRowHeight + space4);
}

void HistoryChartView::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = windowThemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect().adjusted(space4, space4, -space4, -space4);
    QFont headingFont = pixelFont(font(), kHeadingPx, QFont::DemiBold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    painter.setFont(headingFont);
    painter.setPen(theme.scheme.onSurface);
    const int headingHeight = QFontMetrics(headingFont).height();
    painter.drawText(QRect(area.left(), area.top(), area.width(), headingHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     m_chart.heading());

    const QRect row(area.left(), area.top() + headingHeight + space2, area.width(), chartRowHeight);
    const double progress = m_grow.state() == QAbstractAnimation::Running ? m_grow.currentValue().toDouble() : 1.0;
    const QLocale english(QLocale::English);
    const double column = row.width() / double(kHistoryChartDays);
    for (int i = 0; i < kHistoryChartDays; ++i) {
        const bool today = m_chart.days[size_t(i)] == m_today;
        const QFont labelFont = pixelFont(font(), kLabelPx, today ? QFont::Bold : QFont::Medium);
        const int labelHeight = QFontMetrics(labelFont).height();
        const double height = m_from[size_t(i)] + (m_to[size_t(i)] - m_from[size_t(i)]) * progress;
        const double left = row.left() + column * i + chartColumnGap;
        const double bottom = row.bottom() - labelHeight - space1;
        QPainterPath bar;
        bar.addRoundedRect(QRectF(left, bottom - height, column - 2 * chartColumnGap, height), chartBarRadius,
                           chartBarRadius);
        QColor fill = theme.scheme.primary;
        if (!today)
            fill.setAlphaF(0.55);
        painter.fillPath(bar, fill);
        painter.setFont(labelFont);
        painter.setPen(today ? theme.scheme.primary : theme.scheme.onSurfaceVariant);
        painter.drawText(QRectF(row.left() + column * i, bottom + space1, column, labelHeight), Qt::AlignCenter,
                         english.dayName(m_chart.days[size_t(i)].dayOfWeek(), QLocale::ShortFormat));
    }
}

}  // namespace velmora
