#pragma once

// The account's copy of the line-up filters, over the sync repo's collections. Filters belong to a source
// id and travel whichever profile is current.

#include "data/account/sync/sync_repo.h"
#include "data/live/channel_prefs.h"

namespace velmora {

class ChannelPrefsCloud
{
public:
    explicit ChannelPrefsCloud(SyncRepo &repo) : m_repo(repo) {}
    virtual ~ChannelPrefsCloud() = default;

    // Swallows its failures.
    [[nodiscard]] virtual QCoro::Task<> push(QString providerId, ChannelPrefs prefs);
    // The form an outbox sends: its failures reach it, and sending it again does no harm.
    [[nodiscard]] virtual QCoro::Task<> confirmPush(QString providerId, ChannelPrefs prefs);
    // None when there is no record or anything fails.
    [[nodiscard]] virtual QCoro::Task<std::optional<ChannelPrefs>> pull(QString providerId);

private:
    SyncRepo &m_repo;
};

}  // namespace velmora
