#pragma once

// The titles on the user's Plex watchlist, each matched to the library film of the same title and year,
// and the player's step that takes a film watched to its end off that list. The watchlist is asked with
// the Plex account's token, else with the first Plex source's; without a token it is empty.
//
// Thumbs carry the token: they go to the image loader only.

#include "data/catalogue/catalogue_records.h"
#include "data/player/player_outside_areas.h"
#include "platform/state/state.h"

#include <QList>
#include <QPointer>

namespace velmora {

// In the watchlist's own order; fails only when the film library does. Callers that change the watchlist
// invalidate it.
extern const FutureProvider<QList<WatchlistEntry>> plexWatchlistProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, QList<WatchlistEntry>);

// Removes the watchlist entry matched to the finished film with the account's token; nothing to remove
// without a token or an entry with a rating key.
class PlexWatchlistRemoval final : public WatchlistRemoval
{
public:
    explicit PlexWatchlistRemoval(ProviderContainer &container)
        : m_container(&container)
    {
    }

    [[nodiscard]] QCoro::Task<Outcome> removeFinished(QString filmId) override;

private:
    QPointer<ProviderContainer> m_container;
};

}  // namespace velmora
