#include "data/player/channel_track_override.h"

#include "platform/errors.h"

namespace velmora {

namespace {

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw ProgrammingError(QStringLiteral("A track override's \"%1\" is not a text").arg(key));
    return v.toString();
}

}  // namespace

QJsonObject ChannelTrackOverride::toJson() const
{
    QJsonObject json;
    if (a)
        json.insert(QStringLiteral("a"), *a);
    if (s)
        json.insert(QStringLiteral("s"), *s);
    return json;
}

const JsonOrder &ChannelTrackOverride::jsonOrder()
{
    static const JsonOrder order{"a", "s"};
    return order;
}

ChannelTrackOverride ChannelTrackOverride::fromJson(const QJsonObject &json)
{
    return {optionalText(json, QStringLiteral("a")), optionalText(json, QStringLiteral("s"))};
}

}  // namespace velmora
