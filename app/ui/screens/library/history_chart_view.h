#pragma once

// The history page's seven-day chart: the heading, then one bar per day (oldest on the left) over its
// short weekday name; today's bar and name in the primary colour. Bars grow to their new heights over
// 280 ms.

#include "ui/screens/library/history_texts.h"

#include <QVariantAnimation>
#include <QWidget>

#include <array>

namespace velmora {

class HistoryChartView : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryChartView(QWidget *parent = nullptr);

    void setChart(const HistoryChart &chart, const QDate &today);
    [[nodiscard]] const HistoryChart &chart() const { return m_chart; }
    // The bar heights in px once the animation has ended.
    [[nodiscard]] std::array<int, kHistoryChartDays> barHeights() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HistoryChart m_chart;
    QDate m_today;
    std::array<double, kHistoryChartDays> m_from{};
    std::array<double, kHistoryChartDays> m_to{};
    QVariantAnimation m_grow;
};

}  // namespace velmora
