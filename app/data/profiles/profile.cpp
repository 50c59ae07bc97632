#include "data/profiles/profile.h"

#include "platform/errors.h"
#include "platform/json_values.h"

namespace velmora {

namespace {

const QString kLemon = QStringLiteral("🍋");

std::optional<QString> profileText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw ProgrammingError(QStringLiteral("Profile \"%1\" is not a text").arg(key));
    return v.toString();
}

}  // namespace

Profile Profile::builtInDefault()
{
    return Profile{QStringLiteral("default"), QStringLiteral("Me"), kLemon, 0xFFFF6A4A, std::nullopt, std::nullopt};
}

QJsonObject Profile::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("emoji"), emoji},
                     {QStringLiteral("color"), colorValue}};
    if (maxRating)
        json.insert(QStringLiteral("maxRating"), *maxRating);
    if (avatarPath)
        json.insert(QStringLiteral("avatarPath"), *avatarPath);
    return json;
}

const JsonOrder &Profile::jsonOrder()
{
    static const JsonOrder order{"id", "name", "emoji", "color", "maxRating", "avatarPath"};
    return order;
}

Profile Profile::fromJson(const QJsonObject &json)
{
    Profile p;
    p.id = json.contains(QStringLiteral("id")) ? jsonValueAsText(json.value(QStringLiteral("id"))) : QString();
    p.name = json.contains(QStringLiteral("name")) ? jsonValueAsText(json.value(QStringLiteral("name")))
                                                   : QStringLiteral("Profile");
    p.emoji = json.contains(QStringLiteral("emoji")) ? jsonValueAsText(json.value(QStringLiteral("emoji"))) : kLemon;
    const QJsonValue color = json.value(QStringLiteral("color"));
    if (color.isUndefined())
        p.colorValue = 0xFFFF6A4A;
    else if (const std::optional<qint64> value = jsonValueAsFittingInt(color))
        p.colorValue = *value;
    else
        throw ProgrammingError(QStringLiteral("Profile \"color\" is not a number"));
    p.maxRating = profileText(json, QStringLiteral("maxRating"));
    p.avatarPath = profileText(json, QStringLiteral("avatarPath"));
    return p;
}

Profile Profile::copyWith(const Changes &changes) const
{
    Profile next = *this;
    if (changes.name)
        next.name = *changes.name;
    if (changes.emoji)
        next.emoji = *changes.emoji;
    if (changes.colorValue)
        next.colorValue = *changes.colorValue;
    if (changes.maxRating)
        next.maxRating = *changes.maxRating;
    if (changes.avatarPath)
        next.avatarPath = *changes.avatarPath;
    return next;
}

}  // namespace velmora
