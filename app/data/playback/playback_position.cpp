#include "data/playback/playback_position.h"

#include "platform/errors.h"
#include "platform/json_values.h"

#include <algorithm>

namespace velmora {

namespace {

qint64 optionalNumber(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return 0;
    if (const std::optional<qint64> number = jsonValueAsFittingInt(v))
        return *number;
    throw ProgrammingError(QStringLiteral("A resume position's \"%1\" is not a number").arg(key));
}

}  // namespace

PlaybackPosition PlaybackPosition::fromJson(const QJsonObject &json)
{
    PlaybackPosition p;
    const std::optional<qint64> position = jsonValueAsFittingInt(json.value(QStringLiteral("p")));
    if (!position)
        throw ProgrammingError(QStringLiteral("A resume position has no numeric \"p\""));
    p.positionSeconds = *position;
    p.durationSeconds = optionalNumber(json, QStringLiteral("d"));
    p.updatedAtMs = optionalNumber(json, QStringLiteral("t"));
    p.title = json.contains(QStringLiteral("n")) ? jsonValueAsText(json.value(QStringLiteral("n"))) : QString();
    const QJsonValue pid = json.value(QStringLiteral("pid"));
    if (pid.isString())
        p.seriesKey = pid.toString();
    else if (!pid.isUndefined() && !pid.isNull())
        throw ProgrammingError(QStringLiteral("A resume position's \"pid\" is not a text"));
    return p;
}

QJsonObject PlaybackPosition::toJson() const
{
    QJsonObject json{{QStringLiteral("p"), positionSeconds},
                     {QStringLiteral("d"), durationSeconds},
                     {QStringLiteral("t"), updatedAtMs},
                     {QStringLiteral("n"), title}};
    if (seriesKey)
        json.insert(QStringLiteral("pid"), *seriesKey);
    return json;
}

const JsonOrder &PlaybackPosition::jsonOrder()
{
    static const JsonOrder order{"p", "d", "t", "n", "pid"};
    return order;
}

double PlaybackPosition::fraction() const
{
    if (durationSeconds < 1)
        return 0.0;
    return std::clamp(double(positionSeconds) / double(durationSeconds), 0.0, 1.0);
}

}  // namespace velmora
