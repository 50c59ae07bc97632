#pragma once

// The names of the items that have remembered tracks, as the sources and resume positions already know
// them: a channel's from its line-up, a film's from its source's films, and any item's from the title its
// resume position or its download keeps. An item no source names is left out.

#include "platform/state/state.h"

#include <QHash>
#include <QString>

namespace velmora {

struct OverrideNames
{
    QHash<QString, QString> byId;
};

extern const FutureProvider<OverrideNames> overrideNamesProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, OverrideNames);

}  // namespace velmora
