// The account's copy of the sources: one "providers" record per own Xtream or M3U source (by its
// "clientId"), and the enabled "shared_live_providers" records the account may use.

#include "data/sources/providers_cloud.h"

#include "data/account/auth/account_record.h"
#include "data/sources/playlist_address.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

const QString kProviders = QStringLiteral("providers");
const QString kSharedIdPrefix = QStringLiteral("shared_");
const QString kClientId = QStringLiteral("clientId");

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

// Absent texts are sent as "".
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

// None for a record that is not enabled.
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

OrderedJsonObject recordBody(const IptvProvider &provider, const QString &owner)
{
    static const JsonOrder order{"owner", "clientId", "name", "kind", "server", "username", "password",
                                 "connectionLimit", "m3uUrl"};
    return {providerRecord(provider, owner), order};
}

}  // namespace

bool ProvidersCloud::travels(const IptvProvider &provider)
{
    return !provider.shared && (provider.kind == ProviderKind::xtream || provider.kind == ProviderKind::m3u);
}

// A masked address would take the sign-in from every device's copy: such a source changes the rest of
// its record, and makes none.
std::optional<OrderedJsonObject> ProvidersCloud::sendable(const IptvProvider &provider, bool &updateOnly) const
{
    if (!travels(provider))
        return std::nullopt;
    OrderedJsonObject body = recordBody(provider, m_repo.owner());
    updateOnly = playlistAddressMasked(provider);
    if (updateOnly)
        body.object.remove(QStringLiteral("m3uUrl"));
    return body;
}

QCoro::Task<QList<IptvProvider>> ProvidersCloud::pull()
{
    QList<IptvProvider> result;
    QList<QJsonObject> own = co_await m_repo.list(kProviders);
    // Oldest first (records made at once keep the server's order): of two copies of one source, every
    // device keeps the one the account had first. The server's times sort as text.
    std::stable_sort(own.begin(), own.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return recordText(a, QStringLiteral("created")) < recordText(b, QStringLiteral("created"));
    });
    for (const QJsonObject &record : own)
        result.append(providerFromRecord(record));
    QList<QJsonObject> shared;
    try {
        shared = co_await m_repo.list(QStringLiteral("shared_live_providers"));
    } catch (...) {
        // Shared sources are a bonus: without them the own ones stand.
    }
    for (const QJsonObject &record : shared)
        if (auto provider = sharedProviderFromRecord(record))
            result.append(*provider);
    co_return result;
}

QCoro::Task<> ProvidersCloud::upsert(IptvProvider provider)
{
    bool updateOnly = false;
    const std::optional<OrderedJsonObject> body = sendable(provider, updateOnly);
    if (!body)
        co_return;
    const QString filter = SyncRepo::whereEquals(kClientId, provider.id);
    if (!updateOnly) {
        co_await m_repo.upsert(kProviders, filter, *body);
        co_return;
    }
    if (const std::optional<QJsonObject> found = co_await m_repo.findFirst(kProviders, filter))
        co_await m_repo.updateConfirmed(kProviders, recordText(*found, QStringLiteral("id")), *body);
}

QCoro::Task<> ProvidersCloud::confirmUpsert(IptvProvider provider)
{
    bool updateOnly = false;
    const std::optional<OrderedJsonObject> body = sendable(provider, updateOnly);
    if (!body)
        co_return;
    const QString filter = SyncRepo::whereEquals(kClientId, provider.id);
    if (!updateOnly) {
        co_await m_repo.upsertConfirmed(kProviders, filter, *body);
        co_return;
    }
    const QList<QJsonObject> found = co_await m_repo.listConfirmed(kProviders, filter);
    if (!found.isEmpty())
        co_await m_repo.updateConfirmed(kProviders, recordText(found.first(), QStringLiteral("id")), *body);
}

QCoro::Task<> ProvidersCloud::confirmRemove(QString id)
{
    if (id.startsWith(kSharedIdPrefix))
        co_return;
    co_await m_repo.removeEveryConfirmed(kProviders, SyncRepo::whereEquals(kClientId, id));
}

QCoro::Task<> ProvidersCloud::remove(QString id)
{
    if (id.startsWith(kSharedIdPrefix))
        co_return;
    const QString filter = SyncRepo::whereEquals(kClientId, id);
    co_await m_repo.removeFirst(kProviders, filter);
}

}  // namespace velmora
