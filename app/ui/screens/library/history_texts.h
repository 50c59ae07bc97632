#pragma once

// What the history page makes of a watching event: the seven-day chart's values, and the row's texts.

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace velmora {

inline constexpr int kHistoryChartDays = 7;

struct HistoryChart
{
    // Watch time (ms of "stop" events) when any day has some, else the number of events.
    bool watchTime = false;
    std::array<qint64, kHistoryChartDays> values{};
    std::array<QDate, kHistoryChartDays> days{};  // oldest first; the last is today

    [[nodiscard]] QString heading() const;
    [[nodiscard]] qint64 maximum() const;
};

// Days are calendar dates in local time, so a change to or from summer time moves no event to another day.
[[nodiscard]] HistoryChart historyChart(const QList<QJsonObject> &records, const QDateTime &now);

// The event's "created" in local time; none when it does not parse.
[[nodiscard]] std::optional<QDateTime> eventTime(const QJsonObject &record);

// The texts of one row.
namespace history_row {

// "event" for an empty or absent action, else the action with its first letter in capitals.
[[nodiscard]] QString actionLabel(const QString &action);
// "4:05" under an hour, "1:02:05" from an hour on.
[[nodiscard]] QString fmt(qint64 ms);
// "just now", "5m ago", "3h ago", "2d ago", else the local date ("2024-03-07").
[[nodiscard]] QString when(const QDateTime &time, const QDateTime &now);
// "title", or "(untitled)" without one.
[[nodiscard]] QString title(const QJsonObject &record);
// "Stop · 4:05 / 1:30:00 · 5m ago".
[[nodiscard]] QString subtitle(const QJsonObject &record, const QDateTime &now);
[[nodiscard]] qint64 positionMs(const QJsonObject &record);
[[nodiscard]] qint64 durationMs(const QJsonObject &record);

}  // namespace history_row

}  // namespace velmora
