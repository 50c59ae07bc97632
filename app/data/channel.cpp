#include "data/channel.h"

namespace velmora {

bool Channel::isFilmOrEpisode() const
{
    return id.contains(QLatin1String(":vod:")) || id.contains(QLatin1String(":episode:"));
}

}  // namespace velmora
