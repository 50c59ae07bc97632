#pragma once

// The account's copy of the sources, over the sync repo's collections.

#include "data/account/sync/sync_repo.h"
#include "data/sources/iptv_provider.h"

namespace velmora {

class ProvidersCloud
{
public:
    explicit ProvidersCloud(SyncRepo &repo) : m_repo(repo) {}
    virtual ~ProvidersCloud() = default;

    // Own sources, the account's oldest first, then the enabled shared ones. The own list's failure reaches
    // the caller; the shared list's is ignored.
    [[nodiscard]] virtual QCoro::Task<QList<IptvProvider>> pull();
    // Only sources that travel are sent; a masked playlist address never is. Failures reach the caller.
    [[nodiscard]] virtual QCoro::Task<> upsert(IptvProvider provider);
    [[nodiscard]] virtual QCoro::Task<> remove(QString id);

    // The forms an outbox sends: their failures reach it, and sending one again does no harm.
    [[nodiscard]] virtual QCoro::Task<> confirmUpsert(IptvProvider provider);
    // Removes every record of the id, so a source doubled by another device stays removed.
    [[nodiscard]] virtual QCoro::Task<> confirmRemove(QString id);

    // Whether the source has a record in the account's copy: an own Xtream or M3U source.
    [[nodiscard]] static bool travels(const IptvProvider &provider);

private:
    // The record's body, none for a source that does not travel; updateOnly for one whose playlist
    // address is masked, sent without it.
    [[nodiscard]] std::optional<OrderedJsonObject> sendable(const IptvProvider &provider, bool &updateOnly) const;

    SyncRepo &m_repo;
};

}  // namespace velmora
