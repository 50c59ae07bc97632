#pragma once

// Identifiers made from the clock: a prefix and the epoch milliseconds ("p_1700000000000").

#include "platform/clock.h"

#include <QString>

namespace velmora {

[[nodiscard]] inline QString clockId(const QString &prefix, const Clock &clock)
{
    return prefix + QString::number(clock.nowMs());
}

}  // namespace velmora
