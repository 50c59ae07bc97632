#include "data/live/panel_clock.h"

#include "platform/json_values.h"

#include <QTimeZone>

#include <cmath>

namespace velmora {

namespace {

// Every zone in use lies within these bounds, at a whole quarter of an hour from UTC.
constexpr int kMaxOffsetSeconds = 14 * 3600;
constexpr int kOffsetStep = 15 * 60;

std::optional<int> usableOffset(qint64 seconds)
{
    // The two readings may straddle a tick of the panel's clock.
    const qint64 rounded = std::llround(double(seconds) / kOffsetStep) * kOffsetStep;
    if (rounded < -kMaxOffsetSeconds || rounded > kMaxOffsetSeconds)
        return std::nullopt;
    return int(rounded);
}

// "YYYY-MM-DD HH:MM:SS" read as bare fields: the text is the panel's wall clock, not this computer's.
std::optional<QDateTime> wallClockFields(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() != 19 || (trimmed.at(10) != u' ' && trimmed.at(10) != u'T'))
        return std::nullopt;
    const QDate date = QDate::fromString(trimmed.left(10), Qt::ISODate);
    const QTime time = QTime::fromString(trimmed.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

std::optional<int> offsetOf(const QJsonObject &serverInfo)
{
    const auto wall = wallClockFields(jsonValueAsText(serverInfo.value(QLatin1String("time_now"))));
    bool ok = false;
    const qint64 timestamp = jsonValueAsText(serverInfo.value(QLatin1String("timestamp_now"))).trimmed().toLongLong(&ok);
    if (!wall || !ok || timestamp <= 0)
        return std::nullopt;
    return usableOffset(wall->toSecsSinceEpoch() - timestamp);
}

}  // namespace

std::optional<PanelClock> PanelClock::fromAccountInfo(const QJsonObject &accountInfo)
{
    const QJsonValue info = accountInfo.value(QLatin1String("server_info"));
    if (!info.isObject())
        return std::nullopt;
    const QJsonObject serverInfo = info.toObject();
    PanelClock clock;
    if (const QJsonValue zone = serverInfo.value(QLatin1String("timezone")); zone.isString()) {
        const QString name = zone.toString().trimmed();
        if (!name.isEmpty())
            clock.zone = name;
    }
    clock.offsetSeconds = offsetOf(serverInfo);
    if (!clock.zone && !clock.offsetSeconds)
        return std::nullopt;
    return clock;
}

bool PanelClock::hasUsableZone() const
{
    return zone && QTimeZone(zone->toUtf8()).isValid();
}

QDateTime PanelClock::wallClockOf(const QDateTime &instant) const
{
    if (zone) {
        const QTimeZone named(zone->toUtf8());
        if (named.isValid())
            return instant.toTimeZone(named);
    }
    if (offsetSeconds)
        return instant.toOffsetFromUtc(*offsetSeconds);
    return instant.toLocalTime();
}

PanelClock PanelClock::fromJson(const QJsonObject &json)
{
    PanelClock clock;
    if (const QJsonValue zone = json.value(QLatin1String("timezone")); zone.isString() && !zone.toString().isEmpty())
        clock.zone = zone.toString();
    const std::optional<qint64> seconds = jsonValueAsFittingInt(json.value(QLatin1String("offsetSeconds")));
    if (seconds && std::abs(*seconds) <= kMaxOffsetSeconds)
        clock.offsetSeconds = usableOffset(*seconds);
    return clock;
}

QJsonObject PanelClock::toJson() const
{
    QJsonObject json;
    if (zone)
        json.insert(QLatin1String("timezone"), *zone);
    if (offsetSeconds)
        json.insert(QLatin1String("offsetSeconds"), *offsetSeconds);
    return json;
}

}  // namespace velmora
