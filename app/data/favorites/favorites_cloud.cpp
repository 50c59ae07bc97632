// The account's copy of the favourites and recents: one "favorites" record per favourite (a channel may
// have several, written by several devices), one "recents" record per channel.

#include "data/favorites/favorites_cloud.h"

#include "data/account/auth/account_record.h"
#include "data/account/records/server_time.h"
#include "platform/store/best_effort.h"

namespace velmora {

namespace {

const QString kFavorites = QStringLiteral("favorites");
const QString kRecents = QStringLiteral("recents");
const QString kChannelId = QStringLiteral("channelId");

}  // namespace

QCoro::Task<> FavoritesCloud::add(QString channelId)
{
    const QJsonObject body{{QStringLiteral("owner"), m_repo.owner()}, {kChannelId, channelId}};
    co_await bestEffort(m_repo.create(kFavorites, body));
}

QCoro::Task<> FavoritesCloud::remove(QString channelId)
{
    const QString filter = SyncRepo::whereEquals(kChannelId, channelId);
    co_await bestEffort(m_repo.removeEvery(kFavorites, filter));
}

QCoro::Task<QSet<QString>> FavoritesCloud::pull()
{
    const QList<QJsonObject> records = co_await m_repo.list(kFavorites);
    QSet<QString> ids;
    for (const QJsonObject &record : records) {
        const QString id = recordText(record, kChannelId);
        if (!id.isEmpty())
            ids.insert(id);
    }
    co_return ids;
}

QCoro::Task<> FavoritesCloud::confirmAdd(QString channelId)
{
    // Sent again after a lost reply, it finds the record it made.
    const QString filter = SyncRepo::whereEquals(kChannelId, channelId);
    const QList<QJsonObject> found = co_await m_repo.listConfirmed(kFavorites, filter);
    const QJsonObject body{{QStringLiteral("owner"), m_repo.owner()}, {kChannelId, channelId}};
    if (found.isEmpty())
        co_await m_repo.createConfirmed(kFavorites, body);
}

QCoro::Task<> FavoritesCloud::confirmRemove(QString channelId)
{
    const QString filter = SyncRepo::whereEquals(kChannelId, channelId);
    const QList<QJsonObject> found = co_await m_repo.removeableConfirmed(kFavorites, filter);
    for (const QJsonObject &record : found)
        co_await m_repo.removeConfirmed(kFavorites, recordText(record, QStringLiteral("id")));
}

QJsonObject RecentsCloud::body(const QString &channelId, qint64 watchedMs) const
{
    return {{QStringLiteral("owner"), m_repo.owner()},
            {kChannelId, channelId},
            {QStringLiteral("title"), QString()},
            {QStringLiteral("lastWatched"), serverTimeText(watchedMs)}};
}

QCoro::Task<> RecentsCloud::push(QString channelId)
{
    if (!m_repo.isSignedIn())
        co_return;
    const QString filter = SyncRepo::whereEquals(kChannelId, channelId);
    co_await bestEffort(
        m_repo.upsert(kRecents, filter, body(channelId, m_repo.nextStampMs()), SyncRepo::OnUpdateFailure::Create));
}

QCoro::Task<> RecentsCloud::confirmPlayed(QString channelId, qint64 watchedMs)
{
    const QString filter = SyncRepo::whereEquals(kChannelId, channelId);
    const QList<QJsonObject> found = co_await m_repo.listConfirmed(kRecents, filter);
    const QJsonObject record = body(channelId, watchedMs);
    if (found.isEmpty()) {
        co_await m_repo.createConfirmed(kRecents, record);
        co_return;
    }
    // A play that waited must not put back an older time over a later play on another device.
    const QString known = recordText(found.first(), QStringLiteral("lastWatched"));
    if (parseServerTime(known).value_or(0) <= watchedMs)
        co_await m_repo.updateConfirmed(kRecents, recordText(found.first(), QStringLiteral("id")), record);
}

QCoro::Task<QStringList> RecentsCloud::pull()
{
    const QList<RecentPlay> plays = co_await pullPlays();
    QStringList ids;
    ids.reserve(plays.size());
    for (const RecentPlay &play : plays)
        ids.append(play.channelId);
    co_return ids;
}

QCoro::Task<QList<RecentPlay>> RecentsCloud::pullPlays()
{
    ListQuery query;
    query.sort = QStringLiteral("-lastWatched");
    const QList<QJsonObject> records = co_await m_repo.list(kRecents, query);
    QList<RecentPlay> plays;
    QSet<QString> seen;
    for (const QJsonObject &record : records) {
        // Two devices may each have created a record of the same channel; the newer one counts.
        const QString id = recordText(record, kChannelId);
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        plays.append({id, parseServerTime(recordText(record, QStringLiteral("lastWatched"))).value_or(0)});
    }
    co_return plays;
}

}  // namespace velmora
