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
    // The form an outbox sends: this device's filters laid over the account's copy as it stands (see
    // ChannelPrefs::rebasedOnto; base: the account's copy as this device last knew it), written and read
    // back until it holds what was written. Returns what the account holds then. Its failures reach the
    // outbox, and sending it again does no harm.
    [[nodiscard]] virtual QCoro::Task<ChannelPrefs> confirmLayOver(QString providerId, ChannelPrefs mine,
                                                                   std::optional<ChannelPrefs> base);
    // None when there is no record or anything fails.
    [[nodiscard]] virtual QCoro::Task<std::optional<ChannelPrefs>> pull(QString providerId);

private:
    SyncRepo &m_repo;
};

}  // namespace velmora
