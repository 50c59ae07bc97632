#include "data/account/sync/scrobble_repo.h"

#include "data/profiles/profiles_notifier.h"

#include <QJsonObject>
#include <QJsonValue>

namespace velmora {

ScrobbleRepo::ScrobbleRepo(std::shared_ptr<SyncRepo> sync, QString profileId)
    : m_sync(std::move(sync))
    , m_profileId(std::move(profileId))
{
}

QCoro::Task<> ScrobbleRepo::log(QString action, QString channelId, qint64 durationMs, qint64 positionMs,
                                std::optional<QString> title)
{
    const std::shared_ptr<SyncRepo> sync = m_sync;
    if (!sync || !sync->isSignedIn())
        co_return;
    const QJsonObject record{{"user", sync->owner()},
                             {"channelId", channelId},
                             {"title", title ? QJsonValue(*title) : QJsonValue(QJsonValue::Null)},
                             {"action", action},
                             {"positionMs", positionMs},
                             {"durationMs", durationMs},
                             {"profile", m_profileId}};
    try {
        co_await sync->create(kScrobblesCollection, record);
    } catch (...) {
        // Watching events are lost rather than ever standing in the way of playback.
    }
}

const FutureProvider<std::shared_ptr<ScrobbleRepo>> scrobbleRepoProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<ScrobbleRepo>> {
        std::shared_ptr<SyncRepo> sync = co_await ref.watchAsync(syncRepoProvider);
        QString profile = ref.watch(currentProfileIdProvider);
        co_return std::make_shared<ScrobbleRepo>(std::move(sync), std::move(profile));
    },
    {.name = "scrobbleRepoProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<ScrobbleRepo>);

}  // namespace velmora
