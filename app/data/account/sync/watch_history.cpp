#include "data/account/sync/watch_history.h"

#include "data/account/records/record_filter.h"
#include "data/account/sync/scrobble_repo.h"
#include "data/profiles/profile.h"

namespace velmora {

QString historyFilter(const QString &userId, const QString &profileId)
{
    const QList<FilterClause> user{{QStringLiteral("user"), FilterOp::Equal, userId}};
    if (!isSyncedProfile(profileId))
        return buildFilter(user + QList<FilterClause>{{QStringLiteral("profile"), FilterOp::Equal, profileId}});
    const FilterAnyOf ownOrUnscoped{{{QStringLiteral("profile"), FilterOp::Equal, profileId},
                                     {QStringLiteral("profile"), FilterOp::Equal, QString()}}};
    return buildFilter(user, {ownOrUnscoped});
}

QCoro::Task<QList<QJsonObject>> loadWatchHistory(std::shared_ptr<SyncRepo> sync, QString profileId)
{
    if (!sync || !sync->isSignedIn() || !sync->connection())
        co_return {};
    const std::shared_ptr<RecordApiClient> client = sync->connection()->sharedClient();
    const ListQuery query{.filter = historyFilter(sync->owner(), profileId), .sort = QStringLiteral("-created")};
    try {
        const RecordPage page = co_await client->getList(kScrobblesCollection, 1, kHistoryLimit, query);
        co_return page.items;
    } catch (...) {
        // The page shows its empty state for a server it cannot reach.
        co_return {};
    }
}

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<QJsonObject>);

}  // namespace velmora
