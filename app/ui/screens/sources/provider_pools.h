#pragma once

// What the manage-providers page derives from the source list: the Xtream connection pools, their texts,
// each source's subtitle and health tooltip.

#include "data/catalogue/provider_health.h"
#include "data/sources/provider_store.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// The stored limit as it counts towards capacity: 1 to 99, 5 below 1, 99 above 99.
[[nodiscard]] int clampedLimit(int stored);
// The server trimmed, without trailing "/", in lower case: sources with equal keys share their capacity.
[[nodiscard]] QString poolKey(const IptvProvider &source);

struct ConnectionPool
{
    QString key;
    int total = 0;

    friend bool operator==(const ConnectionPool &, const ConnectionPool &) = default;
};

struct PoolSummary
{
    int total = 0;
    QList<ConnectionPool> pools;  // in the order their keys first occur
    int xtreamSources = 0;

    [[nodiscard]] bool isEmpty() const { return xtreamSources == 0; }
    [[nodiscard]] QString header() const;
    // "http://x.com · 7"; an empty key is "unknown server".
    [[nodiscard]] static QString chip(const ConnectionPool &pool);
    [[nodiscard]] QStringList warnings() const;
};

// Over the personal Xtream sources of the list.
[[nodiscard]] PoolSummary poolSummary(const SourceList &personal);
[[nodiscard]] SourceList personalSources(const SourceList &all);
// The summed clamped limits of the shared Xtream sources; none when there are no such sources.
[[nodiscard]] std::optional<int> sharedLiveCapacity(const SourceList &all);
[[nodiscard]] QString sharedLiveNotice(int capacity);

[[nodiscard]] QString sourceSubtitle(const IptvProvider &source);
[[nodiscard]] QString healthTooltip(const IptvProvider &source, const ProviderHealth &health);

}  // namespace velmora
