#include "ui/screens/library/history_texts.h"

#include "data/account/records/server_time.h"
#include "platform/json_values.h"

#include <algorithm>

namespace velmora {

QString HistoryChart::heading() const
{
    return watchTime ? QStringLiteral("Watch time · last 7 days") : QStringLiteral("Events · last 7 days");
}

qint64 HistoryChart::maximum() const
{
    return *std::max_element(values.begin(), values.end());
}

std::optional<QDateTime> eventTime(const QJsonObject &record)
{
    const std::optional<qint64> ms = parseServerTime(record.value(QLatin1String("created")).toString());
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime();
}

HistoryChart historyChart(const QList<QJsonObject> &records, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    const QDate first = today.addDays(-(kHistoryChartDays - 1));
    std::array<qint64, kHistoryChartDays> counts{};
    std::array<qint64, kHistoryChartDays> watched{};
    for (const QJsonObject &record : records) {
        const std::optional<QDateTime> at = eventTime(record);
        if (!at)
            continue;
        const qint64 day = first.daysTo(at->date());
        if (day < 0 || day >= kHistoryChartDays)
            continue;
        ++counts[size_t(day)];
        if (record.value(QLatin1String("action")).toString() == QLatin1String("stop"))
            watched[size_t(day)] += history_row::durationMs(record);
    }
    HistoryChart chart;
    chart.watchTime = std::any_of(watched.begin(), watched.end(), [](qint64 v) { return v != 0; });
    chart.values = chart.watchTime ? watched : counts;
    for (int i = 0; i < kHistoryChartDays; ++i)
        chart.days[size_t(i)] = first.addDays(i);
    return chart;
}

namespace history_row {

namespace {

// Absent, null, not a number or too large a number reads as 0: a record of another writer must not hide
// the whole page.
qint64 milliseconds(const QJsonValue &value)
{
    return jsonValueAsFittingInt(value).value_or(0);
}

}  // namespace

QString actionLabel(const QString &action)
{
    if (action.isEmpty())
        return QStringLiteral("event");
    return action.left(1).toUpper() + action.mid(1);
}

QString fmt(qint64 ms)
{
    const qint64 h = ms / 3600000;
    const qint64 m = ms / 60000 % 60;
    const qint64 s = ms / 1000 % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h == 0)
        return QString::number(m) + QLatin1Char(':') + two(s);
    return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

QString when(const QDateTime &time, const QDateTime &now)
{
    const qint64 seconds = time.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral("m ago");
    if (seconds < 86400)
        return QString::number(seconds / 3600) + QStringLiteral("h ago");
    if (seconds < 7 * 86400)
        return QString::number(seconds / 86400) + QStringLiteral("d ago");
    return time.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString title(const QJsonObject &record)
{
    const QString text = record.value(QLatin1String("title")).toString();
    return text.isEmpty() ? QStringLiteral("(untitled)") : text;
}

qint64 positionMs(const QJsonObject &record)
{
    return milliseconds(record.value(QLatin1String("positionMs")));
}

qint64 durationMs(const QJsonObject &record)
{
    return milliseconds(record.value(QLatin1String("durationMs")));
}

QString subtitle(const QJsonObject &record, const QDateTime &now)
{
    QString text = actionLabel(record.value(QLatin1String("action")).toString()) + QStringLiteral(" · ")
                   + fmt(positionMs(record));
    if (const qint64 duration = durationMs(record); duration >= 1)
        text += QStringLiteral(" / ") + fmt(duration);
    if (const std::optional<QDateTime> at = eventTime(record))
        text += QStringLiteral(" · ") + when(*at, now);
    return text;
}

}  // namespace history_row

}  // namespace velmora
