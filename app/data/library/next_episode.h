#pragma once

// The episode after the one playing, looked up in its series' seasons through the series library: one
// answer per playing item, kept while the container lives. The player's next-episode step reads it.

#include "data/catalogue/catalogue_keys.h"
#include "data/player/player_outside_areas.h"
#include "platform/state/state.h"

#include <QPointer>

#include <optional>

namespace velmora {

using NextEpisodeAnswer = std::optional<NextEpisodeResult>;

// Nothing for a request without a series key or an item that is no episode, a series the library does not
// hold, an episode found neither by id nor by name, or the last episode.
extern const FutureProviderFamily<NextEpisodeRequest, NextEpisodeAnswer> nextEpisodeProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, NextEpisodeAnswer);

// The player's next-episode step over nextEpisodeProvider.
class LibraryNextEpisodes final : public NextEpisodes
{
public:
    explicit LibraryNextEpisodes(ProviderContainer &container)
        : m_container(&container)
    {
    }
    [[nodiscard]] QCoro::Task<std::optional<Channel>> next(NextEpisodeRequest request) override;

private:
    QPointer<ProviderContainer> m_container;
};

}  // namespace velmora
