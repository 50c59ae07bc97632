#include "data/player/item_kind.h"

namespace velmora {

ItemKind itemKindOf(const Channel &channel)
{
    return channel.isFilmOrEpisode() ? ItemKind::filmOrEpisode : ItemKind::live;
}

bool isEpisodeId(const QString &id)
{
    return id.contains(QLatin1String(":episode:"));
}

bool isFilmId(const QString &id)
{
    return id.contains(QLatin1String(":vod:"));
}

bool isCatchupId(const QString &id)
{
    return id.contains(QLatin1String(":ts:"));
}

TrackedPlayerProfile playerProfileFor(ItemKind kind)
{
    return kind == ItemKind::live ? TrackedPlayerProfile::liveTv : TrackedPlayerProfile::standard;
}

StreamKind streamKindFor(ItemKind kind)
{
    return kind == ItemKind::live ? StreamKind::live : StreamKind::vod;
}

}  // namespace velmora
