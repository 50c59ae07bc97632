// The account's copy of the resume positions: one "playback_positions" record per item key, with its
// times in milliseconds and the server's update time.

#include "data/playback/playback_cloud.h"

#include "data/account/auth/account_record.h"
#include "data/account/records/server_time.h"
#include "platform/store/best_effort.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

const QString kPlaybackPositions = QStringLiteral("playback_positions");
const QString kKey = QStringLiteral("key");

qint64 wholeSeconds(double milliseconds)
{
    const double seconds = std::trunc(milliseconds / 1000.0);
    if (!std::isfinite(seconds))
        return 0;
    return qint64(std::clamp(seconds, -9.0e15, 9.0e15));
}

QJsonObject playbackRecord(const QString &key, const PlaybackPosition &position, const QString &owner)
{
    return {
        {QStringLiteral("owner"), owner},
        {kKey, key},
        {QStringLiteral("title"), position.title},
        {QStringLiteral("positionMs"), position.positionSeconds * 1000},
        {QStringLiteral("durationMs"), position.durationSeconds * 1000},
    };
}

PlaybackPosition playbackFromRecord(const QJsonObject &record)
{
    PlaybackPosition position;
    position.positionSeconds = wholeSeconds(recordNumber(record, QStringLiteral("positionMs")));
    position.durationSeconds = wholeSeconds(recordNumber(record, QStringLiteral("durationMs")));
    position.updatedAtMs = parseServerTime(recordText(record, QStringLiteral("updated"))).value_or(0);
    position.title = recordText(record, QStringLiteral("title"));
    return position;
}

OrderedJsonObject recordBody(const QString &key, const PlaybackPosition &position, const QString &owner)
{
    static const JsonOrder order{"owner", kKey, "title", "positionMs", "durationMs"};
    return {playbackRecord(key, position, owner), order};
}

}  // namespace

QCoro::Task<> PlaybackCloud::push(QString key, PlaybackPosition position)
{
    const OrderedJsonObject body = recordBody(key, position, m_repo.owner());
    const QString filter = SyncRepo::whereEquals(kKey, key);
    co_await bestEffort(m_repo.upsert(kPlaybackPositions, filter, body, SyncRepo::OnUpdateFailure::Create));
}

QCoro::Task<> PlaybackCloud::confirmPush(QString key, PlaybackPosition position)
{
    const OrderedJsonObject body = recordBody(key, position, m_repo.owner());
    co_await m_repo.upsertConfirmed(kPlaybackPositions, SyncRepo::whereEquals(kKey, key), body);
}

QCoro::Task<> PlaybackCloud::confirmPushUnlessNewer(QString key, PlaybackPosition position)
{
    const QString filter = SyncRepo::whereEquals(kKey, key);
    const QList<QJsonObject> found = co_await m_repo.listConfirmed(kPlaybackPositions, filter);
    for (const QJsonObject &record : found)
        if (parseServerTime(recordText(record, QStringLiteral("updated"))).value_or(0) >= position.updatedAtMs)
            co_return;
    const OrderedJsonObject body = recordBody(key, position, m_repo.owner());
    if (found.isEmpty())
        co_await m_repo.createConfirmed(kPlaybackPositions, body);
    else
        co_await m_repo.updateConfirmed(kPlaybackPositions, recordText(found.first(), QStringLiteral("id")), body);
}

QCoro::Task<> PlaybackCloud::confirmRemove(QString key)
{
    co_await m_repo.removeEveryConfirmed(kPlaybackPositions, SyncRepo::whereEquals(kKey, key));
}

QCoro::Task<> PlaybackCloud::remove(QString key)
{
    const QString filter = SyncRepo::whereEquals(kKey, key);
    co_await bestEffort(m_repo.removeFirst(kPlaybackPositions, filter));
}

QCoro::Task<QMap<QString, PlaybackPosition>> PlaybackCloud::pull()
{
    const QList<QJsonObject> records = co_await m_repo.list(kPlaybackPositions);
    QMap<QString, PlaybackPosition> positions;
    for (const QJsonObject &record : records) {
        const QString key = recordText(record, kKey);
        const PlaybackPosition position = playbackFromRecord(record);
        // Of two records of one item, the newer one counts.
        auto it = positions.constFind(key);
        if (it == positions.constEnd() || it->updatedAtMs < position.updatedAtMs)
            positions.insert(key, position);
    }
    co_return positions;
}

}  // namespace velmora
