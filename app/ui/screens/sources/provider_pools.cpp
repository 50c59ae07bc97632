/*
 * Turns a list of sources into connection capacity and the texts that describe it. Callers filter
 * with personalSources first, since poolSummary itself does not look at the shared flag; it then
 * groups Xtream sources by poolKey and adds up their clamped limits. The header, chips and
 * warnings read only that summary. Shared Xtream sources are counted apart, as one sum without
 * pools.
 */
#include "ui/screens/sources/provider_pools.h"

#include "platform/net/redact.h"

namespace velmora {

int clampedLimit(int stored)
{
    // Zero and negative values take the default instead of the lowest limit, so a stored 0 counts
    // as 5, not 1.
    if (stored < 1)
        return IptvProvider::defaultConnectionLimit;
    return std::min(stored, IptvProvider::maxConnectionLimit);
}

QString poolKey(const IptvProvider &source)
{
    QString key = source.server.value_or(QString()).trimmed();
    while (key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key.toLower();
}

QString PoolSummary::header() const
{
    return QStringLiteral("%1 total IPTV connections across %2 pool%3")
        .arg(total)
        .arg(pools.size())
        .arg(pools.size() == 1 ? QString() : QStringLiteral("s"));
}

QString PoolSummary::chip(const ConnectionPool &pool)
{
    const QString key = pool.key.isEmpty() ? QStringLiteral("unknown server") : pool.key;
    return key + QStringLiteral(" · ") + QString::number(pool.total);
}

QStringList PoolSummary::warnings() const
{
    QStringList lines;
    if (xtreamSources >= 2 && pools.size() >= 2)
        lines << QStringLiteral("Xtream accounts are split across %1 server pools. Accounts only share capacity when "
                                "the server URL matches.")
                     .arg(pools.size());
    for (const ConnectionPool &pool : pools)
        if (pool.key.isEmpty()) {
            lines << QStringLiteral("One Xtream provider has an empty server URL.");
            break;
        }
    return lines;
}

PoolSummary poolSummary(const SourceList &personal)
{
    PoolSummary summary;
    for (const auto &source : personal) {
        if (source->kind != ProviderKind::xtream)
            continue;
        ++summary.xtreamSources;
        const int limit = clampedLimit(source->connectionLimit);
        summary.total += limit;
        const QString key = poolKey(*source);
        auto pool = std::find_if(summary.pools.begin(), summary.pools.end(),
                                 [&key](const ConnectionPool &p) { return p.key == key; });
        if (pool == summary.pools.end())
            summary.pools.append({key, limit});
        else
            pool->total += limit;
    }
    return summary;
}

SourceList personalSources(const SourceList &all)
{
    SourceList personal;
    for (const auto &source : all)
        if (!source->shared)
            personal.append(source);
    return personal;
}

std::optional<int> sharedLiveCapacity(const SourceList &all)
{
    std::optional<int> capacity;
    for (const auto &source : all)
        if (source->shared && source->kind == ProviderKind::xtream)
            capacity = capacity.value_or(0) + clampedLimit(source->connectionLimit);
    return capacity;
}

QString sharedLiveNotice(int capacity)
{
    return QStringLiteral("Shared Live TV is managed automatically by your household. Capacity: %1 connections.")
        .arg(capacity);
}

QString sourceSubtitle(const IptvProvider &source)
{
    const QString server = source.server.value_or(QString());
    switch (source.kind) {
    case ProviderKind::xtream:
        // Both values go into one arg call, so a "%2" inside the server text is not taken for a
        // placeholder.
        return QStringLiteral("Xtream • %1 • %2 connections").arg(server, QString::number(source.connectionLimit));
    // A playlist address can carry credentials in its query, so it is redacted before display.
    case ProviderKind::m3u: return QStringLiteral("M3U • ") + redact(source.m3uUrl.value_or(QString()));
    case ProviderKind::emby: return QStringLiteral("Emby • ") + server;
    case ProviderKind::jellyfin: return QStringLiteral("Jellyfin • ") + server;
    case ProviderKind::plex: return QStringLiteral("Plex • ") + server;
    }
    return {};
}

QString healthTooltip(const IptvProvider &source, const ProviderHealth &health)
{
    switch (health.state) {
    case HealthState::ok: return QStringLiteral("OK • %1 items").arg(health.count.value_or(0));
    case HealthState::error:
        return health.message && !health.message->isEmpty() ? *health.message : QStringLiteral("Error");
    case HealthState::unknown: break;
    }
    // An unknown state means different things by kind: Xtream and M3U sources report no check, the
    // media servers a result still to come.
    const bool live = source.kind == ProviderKind::xtream || source.kind == ProviderKind::m3u;
    return live ? QStringLiteral("No health check") : QStringLiteral("Loading…");
}

}  // namespace velmora
