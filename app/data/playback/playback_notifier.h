#pragma once

// The current profile's resume positions ("playback_positions.<profile id>"), by item key; for the
// built-in profile merged with the account's cloud copy by the newer update time and mirrored on every
// save and removal through an outbox ("playback_positions_outbox.<profile id>", entries by "key", see
// CloudOutbox), so a change the server missed is sent again and no pull takes it back meanwhile.

#include "data/playback/playback_position.h"
#include "data/account/sync/cloud_outbox.h"
#include "data/account/sync/sync_repo.h"
#include "data/sources/source_folds.h"
#include "data/store/store_deps.h"
#include "platform/store/store_notifier.h"

#include <QMap>

namespace velmora {

using PlaybackPositions = QMap<QString, PlaybackPosition>;

class PlaybackNotifier : public StoreNotifier<PlaybackPositions>
{
public:
    QCoro::Task<PlaybackPositions> build(Ref ref);

    // Sets the entry; writes, publishes, then queues it for the account. forProfile: the profile the change
    // belongs to (the one that watched); when another one is in use by the time it applies, nothing changes.
    QCoro::Task<> save(QString key, PlaybackPosition position, std::optional<QString> forProfile = std::nullopt);
    // Drops an existing entry (write, publish, queue the delete); an absent key changes nothing, and so
    // does a change for another profile than the one in use.
    QCoro::Task<> clear(QString key, std::optional<QString> forProfile = std::nullopt);

    // A pulled entry wins when there is no local one or the local one is older; a tie keeps the local one.
    // A key with a change still waiting (pending) keeps its local entry, or its absence; a waiting upload of
    // what was kept before the first sign-in (AddIfNewer) does not.
    [[nodiscard]] static PlaybackPositions mergeCloud(PlaybackPositions local, const PlaybackPositions &cloud,
                                                      const QList<OutboxEntry> &pending = {});

    // The positions of copies of a source folded away under the kept copy's item ids (series keys too);
    // where both copies hold an item, the later position stays (a tie keeps the kept copy's). moved: the
    // keys that changed.
    [[nodiscard]] static PlaybackPositions foldPositions(const PlaybackPositions &positions, const SourceFolds &folds,
                                                         QList<MovedId> *moved = nullptr);

    // The changes on their way to the account.
    [[nodiscard]] const CloudOutbox &outbox() const { return *m_outbox; }
    // The item key's name in the outbox's stored entries.
    static inline const QString kOutboxIdField = QStringLiteral("key");

private:
    QCoro::Task<> persist(PlaybackPositions positions) override;
    [[nodiscard]] PrefStore *storage() const override { return m_deps.prefs.get(); }
    void post(OutboxEntry::Op op, const QString &key);
    // Positions moved to a kept copy's keys go to the account under them, and leave the folded ones.
    void queueMoves(const QList<MovedId> &moved);

    StoreDeps m_deps;
    std::shared_ptr<CloudOutbox> m_outbox = std::make_shared<CloudOutbox>();
};

extern const AsyncNotifierProvider<PlaybackNotifier> playbackProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, PlaybackNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, PlaybackNotifier);

}  // namespace velmora
