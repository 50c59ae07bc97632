#pragma once

// Which channels the player's "Live Guide" sheet lists: the tab's channels from the visible line-up,
// favourites and recents in their own order, a group matched on its trimmed name; the group chips; and the
// lines under a row's name.

#include "data/channel.h"
#include "data/guide/epg_programme.h"
#include "data/line_up.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace velmora {

enum class LiveGuideTab { all, favorites, recent, group };

// "All", "Favorites", "Recent", "Group".
[[nodiscard]] QString liveGuideTabLabel(LiveGuideTab tab);
// Every trimmed, non-empty group once, sorted by the lower-cased text.
[[nodiscard]] QStringList liveGuideGroups(const LineUp &visible);
// The tab's channels, sharing the line-up's texts; ids the line-up does not show are dropped.
[[nodiscard]] LineUp liveGuideChannels(LiveGuideTab tab, const LineUp &visible, const QStringList &favorites,
                                       const QStringList &recents, const std::optional<QString> &group);

// Each text empty when its line is not shown: now and next only with their programme, the fallback only
// with neither.
struct LiveGuideRowLines
{
    QString now;
    QString next;
    QString fallback;
};

// "NOW  " and "NEXT  " before the titles; with neither programme the group, or "No guide data" without one.
[[nodiscard]] LiveGuideRowLines liveGuideRowLines(const std::optional<EpgProgramme> &now,
                                                  const std::optional<EpgProgramme> &next, const QString &group);

}  // namespace velmora
