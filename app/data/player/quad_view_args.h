#pragma once

#include "data/channel.h"
#include "data/line_up.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace velmora {

// The multi-view's route argument: the channels its slots choose from, where to start, and up to four
// channel ids in slot order ("" = an empty slot) chosen before opening.
struct QuadViewArgs
{
    LineUp channels;
    int initialIndex = 0;
    std::optional<QStringList> initialIds;
};

}  // namespace velmora
