#pragma once

// The chapters the player asks for, read from the item on its Emby or Jellyfin server.

#include "data/player/player_outside_areas.h"

namespace velmora {

class ServerChapters final : public ChapterSource
{
public:
    // Empty on any failure.
    [[nodiscard]] QCoro::Task<QList<Chapter>> chapters(IptvProviderPtr server, QString itemId,
                                                      CancelToken cancel) override;
};

}  // namespace velmora
