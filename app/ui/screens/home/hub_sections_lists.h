#pragma once

// What the hub's sections keep of the providers they watch, shared by the sections' two source files.

#include "ui/screens/home/hub_sections.h"

#include <QHash>

namespace velmora {

struct HubSections::Lists
{
    Latest<ContinueItems> watching;
    Latest<MovieEntries> films;
    Latest<SeriesEntries> series;
    Latest<MovieEntries> recommended;
    Latest<QStringList> recents;
    RatingCap cap;
    SourceList sources;
    QStringList liveSources;                       // the Xtream and M3U sources' ids, in list order
    QHash<QString, IptvProviderPtr> lineupSources;  // the source each line-up index was made for
    QHash<QString, LineupIndex> lineups;            // by source id, once its visible list has a value
};

}  // namespace velmora
