// The account's copy of the favourites and recents: one "favorites" record per favourite (a channel may
// have several, written by several devices), one "recents" record per channel.

#include "data/account/auth/account_record.h"
#include "data/account/records/server_time.h"
#include "data/account/sync/sync_repo.h"
#include "platform/store/best_effort.h"

namespace velmora {

namespace {

const QString kFavorites = QStringLiteral("favorites");
const QString kRecents = QStringLiteral("recents");
const QString kChannelId = QStringLiteral("channelId");

}  // namespace

QCoro::Task<> SyncRepo::pushFavoriteAdd(QString channelId)
{
    const QJsonObject body{{QStringLiteral("owner"), owner()}, {kChannelId, channelId}};
    co_await bestEffort(create(kFavorites, body));
}

QCoro::Task<> SyncRepo::pushFavoriteRemove(QString channelId)
{
    const QString filter = whereEquals(kChannelId, channelId);
    co_await bestEffort(removeEvery(kFavorites, filter));
}

QCoro::Task<QSet<QString>> SyncRepo::pullFavorites()
{
    const QList<QJsonObject> records = co_await list(kFavorites);
    QSet<QString> ids;
    for (const QJsonObject &record : records) {
        const QString id = recordText(record, kChannelId);
        if (!id.isEmpty())
            ids.insert(id);
    }
    co_return ids;
}

QCoro::Task<> SyncRepo::pushRecent(QString channelId)
{
    if (!isSignedIn())
        co_return;
    const QJsonObject body{{QStringLiteral("owner"), owner()},
                           {kChannelId, channelId},
                           {QStringLiteral("title"), QString()},
                           {QStringLiteral("lastWatched"), serverTimeText(nextStampMs())}};
    const QString filter = whereEquals(kChannelId, channelId);
    co_await bestEffort(upsert(kRecents, filter, body, OnUpdateFailure::Create));
}

QCoro::Task<QStringList> SyncRepo::pullRecents()
{
    ListQuery query;
    query.sort = QStringLiteral("-lastWatched");
    const QList<QJsonObject> records = co_await list(kRecents, query);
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
