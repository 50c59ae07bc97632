#pragma once

// The account's copy of the channel favourites and recents, over the sync repo's collections. They travel
// for the built-in profile only (the stores decide that). Pushes swallow their failures; pulls pass theirs on.
// The stores send their changes through an outbox with the confirmed forms, whose failures reach the
// outbox and which do no harm when sent again.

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

    // Creates the channel's record unless the account holds one already.
    [[nodiscard]] virtual QCoro::Task<> confirmAdd(QString channelId);
    // Removes every record of the channel.
    [[nodiscard]] virtual QCoro::Task<> confirmRemove(QString channelId);

private:
    SyncRepo &m_repo;
};

// A channel's last play in the account's copy.
struct RecentPlay
{
    QString channelId;
    qint64 watchedMs = 0;  // 0 when the record's time is unreadable
};

class RecentsCloud
{
public:
    explicit RecentsCloud(SyncRepo &repo) : m_repo(repo) {}
    virtual ~RecentsCloud() = default;

    [[nodiscard]] virtual QCoro::Task<> push(QString channelId);
    // Newest first, each id once.
    [[nodiscard]] QCoro::Task<QStringList> pull();
    // As pull, with the time of each play.
    [[nodiscard]] virtual QCoro::Task<QList<RecentPlay>> pullPlays();

    // Upserts the channel's record with the time it was played here (not the time it is sent).
    [[nodiscard]] virtual QCoro::Task<> confirmPlayed(QString channelId, qint64 watchedMs);

private:
    [[nodiscard]] QJsonObject body(const QString &channelId, qint64 watchedMs) const;

    SyncRepo &m_repo;
};

}  // namespace velmora
