#include "platform/clock.h"

namespace velmora {

qint64 Clock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

std::shared_ptr<Clock> Clock::system()
{
    static const auto clock = std::make_shared<Clock>();
    return clock;
}

}  // namespace velmora
