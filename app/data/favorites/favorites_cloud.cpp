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

QCoro::Task<> RecentsCloud::push(QString channelId)
{
    if (!m_repo.isSignedIn())
        co_return;
    const QJsonObject body{{QStringLiteral("owner"), m_repo.owner()},
                           {kChannelId, channelId},
                           {QStringLiteral("title"), QString()},
                           {QStringLiteral("lastWatched"), serverTimeText(m_repo.nextStampMs())}};
    const QString filter = SyncRepo::whereEquals(kChannelId, channelId);
    co_await bestEffort(m_repo.upsert(kRecents, filter, body, SyncRepo::OnUpdateFailure::Create));
}

QCoro::Task<QStringList> RecentsCloud::pull()
{
    ListQuery query;
    query.sort = QStringLiteral("-lastWatched");
    const QList<QJsonObject> records = co_await m_repo.list(kRecents, query);
    QStringList ids;
    for (const QJsonObject &record : records) {
        // Two devices may each have created a record of the same channel; the newer one counts.
        const QString id = recordText(record, kChannelId);
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    co_return ids;
}

}  // namespace velmora
