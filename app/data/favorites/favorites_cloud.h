#pragma once

// The account's copy of the channel favourites and recents, over the sync repo's collections. They travel
// for the built-in profile only (the stores decide that). Pushes swallow their failures; pulls pass theirs on.

#include "data/account/sync/sync_repo.h"

#include <QSet>
#include <QStringList>

namespace velmora {

class FavoritesCloud
{
public:
    explicit FavoritesCloud(SyncRepo &repo) : m_repo(repo) {}
    virtual ~FavoritesCloud() = default;

    [[nodiscard]] virtual QCoro::Task<> add(QString channelId);
    // Removes every record of the channel, so a favourite doubled by another device stays removed.
    [[nodiscard]] virtual QCoro::Task<> remove(QString channelId);
    [[nodiscard]] virtual QCoro::Task<QSet<QString>> pull();

private:
    SyncRepo &m_repo;
};

class RecentsCloud
{
public:
    explicit RecentsCloud(SyncRepo &repo) : m_repo(repo) {}
    virtual ~RecentsCloud() = default;

    [[nodiscard]] virtual QCoro::Task<> push(QString channelId);
    // Newest first, each id once.
    [[nodiscard]] virtual QCoro::Task<QStringList> pull();

private:
    SyncRepo &m_repo;
};

}  // namespace velmora
