#pragma once

// The languages picked per channel in the player ("channel_track_overrides.v1"), on this machine for
// every profile, never synchronised. Entries keep the order they were first set in.

#include "data/player/channel_track_override.h"
#include "data/sources/source_folds.h"
#include "data/store/store_deps.h"
#include "platform/store/store_notifier.h"

#include <QList>
#include <QPair>

#include <functional>

namespace velmora {

using ChannelTrackOverrides = QList<QPair<QString, ChannelTrackOverride>>;

// The overrides with the channels of copies of a source folded away as the kept copy's (see
// source_folds.h); where both copies hold a channel, the kept copy's own choice stays.
[[nodiscard]] ChannelTrackOverrides foldTrackOverrides(const ChannelTrackOverrides &overrides,
                                                       const SourceFolds &folds);

// The channel's override, or none.
[[nodiscard]] std::optional<ChannelTrackOverride> findTrackOverride(const ChannelTrackOverrides &overrides,
                                                                    const QString &channelId);

class ChannelTrackOverridesNotifier : public StoreNotifier<ChannelTrackOverrides>
{
public:
    // Stored text that does not parse gives an empty map; it stays stored until the next change.
    QCoro::Task<ChannelTrackOverrides> build(Ref ref);

    // Stores the override when either language is non-empty, else drops the channel's entry.
    QCoro::Task<> set(QString channelId, ChannelTrackOverride override);
    // Empty text counts as none; the other language is kept.
    QCoro::Task<> setAudio(QString channelId, QString language);
    QCoro::Task<> setSubtitle(QString channelId, QString language);

private:
    // Applies one change to the current map, holding the store's turn.
    QCoro::Task<> update(QString channelId, std::function<ChannelTrackOverride(std::optional<ChannelTrackOverride>)> next);

    QCoro::Task<> persist(ChannelTrackOverrides overrides) override;
    [[nodiscard]] PrefStore *storage() const override { return m_deps.prefs.get(); }

    StoreDeps m_deps;
};

extern const AsyncNotifierProvider<ChannelTrackOverridesNotifier> channelTrackOverridesProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, ChannelTrackOverridesNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, ChannelTrackOverridesNotifier);

}  // namespace velmora
