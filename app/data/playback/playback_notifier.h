#pragma once

// The current profile's resume positions ("playback_positions.<profile id>"), by item key; for the
// built-in profile merged with the account's cloud copy by the newer update time and mirrored on every
// save and removal.

#include "data/playback/playback_position.h"
#include "data/account/sync/sync_repo.h"
#include "data/store/store_deps.h"
#include "platform/store/store_notifier.h"

#include <QMap>

namespace velmora {

using PlaybackPositions = QMap<QString, PlaybackPosition>;

class PlaybackNotifier : public StoreNotifier<PlaybackPositions>
{
public:
    QCoro::Task<PlaybackPositions> build(Ref ref);

    // Sets the entry; writes, publishes, then pushes it.
    QCoro::Task<> save(QString key, PlaybackPosition position);
    // Drops an existing entry (write, publish, push the delete); an absent key changes nothing.
    QCoro::Task<> clear(QString key);

    // A pulled entry wins when there is no local one or the local one is older; a tie keeps the local one.
    [[nodiscard]] static PlaybackPositions mergeCloud(PlaybackPositions local, const PlaybackPositions &cloud);

private:
    QCoro::Task<> persist(PlaybackPositions positions) override;

    StoreDeps m_deps;
};

extern const AsyncNotifierProvider<PlaybackNotifier> playbackProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, PlaybackNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, PlaybackNotifier);

}  // namespace velmora
