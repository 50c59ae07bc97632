#include "data/account/cloud_records.h"

#include "data/account/account_record.h"
#include "data/account/server_time.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::cloud {

namespace {

std::optional<QString> textOrNone(const QJsonObject &record, const QString &field)
{
    const QString text = recordText(record, field);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A limit above 0 as it is (truncated), else the default.
int limitOf(const QJsonObject &record)
{
    const double value = std::trunc(recordNumber(record, QStringLiteral("connectionLimit")));
    if (!(value >= 1))
        return IptvProvider::defaultConnectionLimit;
    return value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(value);
}

qint64 wholeSeconds(double milliseconds)
{
    const double seconds = std::trunc(milliseconds / 1000.0);
    if (!std::isfinite(seconds))
        return 0;
    return qint64(std::clamp(seconds, -9.0e15, 9.0e15));
}

}  // namespace

bool travelsToCloud(const IptvProvider &provider)
{
    return !provider.shared && (provider.kind == ProviderKind::xtream || provider.kind == ProviderKind::m3u);
}

QJsonObject providerRecord(const IptvProvider &provider, const QString &owner)
{
    const bool m3u = provider.kind == ProviderKind::m3u;
    return {
        {QStringLiteral("owner"), owner},
        {QStringLiteral("clientId"), provider.id},
        {QStringLiteral("name"), provider.name},
        {QStringLiteral("kind"), providerKindName(provider.kind)},
        {QStringLiteral("server"), provider.server.value_or(QString())},
        {QStringLiteral("username"), provider.username.value_or(QString())},
        {QStringLiteral("password"), provider.password.value_or(QString())},
        {QStringLiteral("connectionLimit"), m3u ? IptvProvider::defaultConnectionLimit : provider.connectionLimit},
        {QStringLiteral("m3uUrl"), provider.m3uUrl.value_or(QString())},
    };
}

IptvProvider providerFromRecord(const QJsonObject &record)
{
    IptvProvider provider;
    const QString clientId = recordText(record, QStringLiteral("clientId"));
    provider.id = clientId.isEmpty() ? recordText(record, QStringLiteral("id")) : clientId;
    provider.name = recordText(record, QStringLiteral("name"));
    provider.kind = recordText(record, QStringLiteral("kind")) == QLatin1String("m3u") ? ProviderKind::m3u
                                                                                     : ProviderKind::xtream;
    provider.server = textOrNone(record, QStringLiteral("server"));
    provider.username = textOrNone(record, QStringLiteral("username"));
    provider.password = textOrNone(record, QStringLiteral("password"));
    provider.connectionLimit = limitOf(record);
    provider.m3uUrl = textOrNone(record, QStringLiteral("m3uUrl"));
    provider.shared = false;
    return provider;
}

std::optional<IptvProvider> sharedProviderFromRecord(const QJsonObject &record)
{
    if (!recordBool(record, QStringLiteral("enabled")))
        return std::nullopt;
    IptvProvider provider;
    const QString clientId = recordText(record, QStringLiteral("clientId"));
    provider.id = clientId.isEmpty() ? kSharedIdPrefix + recordText(record, QStringLiteral("id")) : clientId;
    provider.name = recordText(record, QStringLiteral("name"));
    provider.kind = ProviderKind::xtream;
    provider.server = textOrNone(record, QStringLiteral("server"));
    provider.username = textOrNone(record, QStringLiteral("username"));
    provider.password = textOrNone(record, QStringLiteral("password"));
    provider.connectionLimit = limitOf(record);
    provider.shared = true;
    return provider;
}

QJsonObject playbackRecord(const QString &key, const PlaybackPosition &position, const QString &owner)
{
    return {
        {QStringLiteral("owner"), owner},
        {QStringLiteral("key"), key},
        {QStringLiteral("title"), position.title},
        {QStringLiteral("positionMs"), position.positionSeconds * 1000},
        {QStringLiteral("durationMs"), position.durationSeconds * 1000},
    };
}

PlaybackPosition playbackFromRecord(const QJsonObject &record)
{
    PlaybackPosition position;
    position.positionSeconds = wholeSeconds(recordNumber(record, QStringLiteral("positionMs")));
    position.durationSeconds = wholeSeconds(recordNumber(record, QStringLiteral("durationMs")));
    position.updatedAtMs = parseServerTime(recordText(record, QStringLiteral("updated"))).value_or(0);
    position.title = recordText(record, QStringLiteral("title"));
    return position;
}

std::optional<QJsonObject> dataObject(const QJsonValue &data)
{
    if (data.isObject())
        return data.toObject();
    if (data.isString()) {
        const QJsonDocument doc = QJsonDocument::fromJson(data.toString().toUtf8());
        if (doc.isObject())
            return doc.object();
    }
    return std::nullopt;
}

}  // namespace velmora::cloud
