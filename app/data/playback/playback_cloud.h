#pragma once

// The account's copy of the resume positions, over the sync repo's collections. They travel for the
// built-in profile only (the store decides that). Pushes swallow their failures; the pull passes its on.

#include "data/account/sync/sync_repo.h"
#include "data/playback/playback_position.h"

#include <QMap>

namespace velmora {

class PlaybackCloud
{
public:
    explicit PlaybackCloud(SyncRepo &repo) : m_repo(repo) {}
    virtual ~PlaybackCloud() = default;

    [[nodiscard]] virtual QCoro::Task<> push(QString key, PlaybackPosition position);
    [[nodiscard]] virtual QCoro::Task<> remove(QString key);
    // "t" is the record's update time on the server; no series key.
    [[nodiscard]] virtual QCoro::Task<QMap<QString, PlaybackPosition>> pull();

    // The forms an outbox sends: their failures reach it, and sending one again does no harm.
    [[nodiscard]] virtual QCoro::Task<> confirmPush(QString key, PlaybackPosition position);
    // As confirmPush, unless the account's record of the key was updated at or after the position's "t".
    [[nodiscard]] virtual QCoro::Task<> confirmPushUnlessNewer(QString key, PlaybackPosition position);
    // Removes every record of the key.
    [[nodiscard]] virtual QCoro::Task<> confirmRemove(QString key);

private:
    SyncRepo &m_repo;
};

}  // namespace velmora
