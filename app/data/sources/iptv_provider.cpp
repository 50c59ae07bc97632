#include "data/sources/iptv_provider.h"

#include "platform/errors.h"

#include <cmath>

namespace velmora {

namespace {

QString requiredText(const QJsonObject &json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        throw ProgrammingError(QStringLiteral("Source record: \"%1\" must be a text").arg(key));
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject &json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw ProgrammingError(QStringLiteral("Source record: \"%1\" must be a text or null").arg(key));
    return value.toString();
}

QJsonValue textOrNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

std::optional<double> storedLimit(const QJsonValue &value)
{
    if (value.isDouble())
        return std::trunc(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qlonglong parsed = value.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            return double(parsed);
    }
    return std::nullopt;
}

}  // namespace

int IptvProvider::parseConnectionLimit(const QJsonValue &value)
{
    const std::optional<double> limit = storedLimit(value);
    if (!limit || *limit <= 0)
        return defaultConnectionLimit;
    if (*limit >= maxConnectionLimit + 1)
        return maxConnectionLimit;
    return int(*limit);
}

IptvProvider IptvProvider::fromJson(const QJsonObject &json)
{
    IptvProvider provider;
    provider.id = requiredText(json, QLatin1String("id"));
    provider.name = requiredText(json, QLatin1String("name"));
    const QString kindName = requiredText(json, QLatin1String("kind"));
    const std::optional<ProviderKind> kind = providerKindFromName(kindName);
    if (!kind)
        throw ProgrammingError(QStringLiteral("Source record: unknown kind \"%1\"").arg(kindName));
    provider.kind = *kind;
    provider.server = optionalText(json, QLatin1String("server"));
    provider.username = optionalText(json, QLatin1String("username"));
    provider.password = optionalText(json, QLatin1String("password"));
    provider.connectionLimit = parseConnectionLimit(json.value(QLatin1String("connectionLimit")));
    provider.m3uUrl = optionalText(json, QLatin1String("m3uUrl"));
    provider.shared = json.value(QLatin1String("shared")) == QJsonValue(true);
    provider.token = optionalText(json, QLatin1String("token"));
    provider.userId = optionalText(json, QLatin1String("userId"));
    provider.plexMachineId = optionalText(json, QLatin1String("plexMachineId"));
    return provider;
}

QJsonObject IptvProvider::toJson() const
{
    // QJsonObject keeps its keys sorted; jsonOrder() gives the written order.
    QJsonObject json;
    json.insert(QLatin1String("id"), id);
    json.insert(QLatin1String("name"), name);
    json.insert(QLatin1String("kind"), providerKindName(kind));
    json.insert(QLatin1String("server"), textOrNull(server));
    json.insert(QLatin1String("username"), textOrNull(username));
    json.insert(QLatin1String("password"), textOrNull(password));
    json.insert(QLatin1String("connectionLimit"), connectionLimit);
    json.insert(QLatin1String("m3uUrl"), textOrNull(m3uUrl));
    json.insert(QLatin1String("shared"), shared);
    json.insert(QLatin1String("token"), textOrNull(token));
    json.insert(QLatin1String("userId"), textOrNull(userId));
    json.insert(QLatin1String("plexMachineId"), textOrNull(plexMachineId));
    return json;
}

const JsonOrder &IptvProvider::jsonOrder()
{
    static const JsonOrder order{"id", "name", "kind", "server", "username", "password", "connectionLimit",
                                 "m3uUrl", "shared", "token", "userId", "plexMachineId"};
    return order;
}

IptvProvider IptvProvider::copyWith(const QString &newName, int newConnectionLimit) const
{
    IptvProvider copy = *this;
    copy.name = newName;
    copy.connectionLimit = newConnectionLimit;
    return copy;
}

}  // namespace velmora
