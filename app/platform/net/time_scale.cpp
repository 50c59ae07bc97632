/*
 * Keeps one process-wide factor, atomic so that setter and readers may be on different threads
 * without a lock.
 */
#include "platform/net/time_scale.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace velmora {

namespace {

std::atomic<double> g_scale{1.0};

}  // namespace

void setHttpTimeScaleForTests(double scale)
{
    g_scale = scale > 0 ? scale : 1.0;
}

std::chrono::milliseconds scaledHttpTime(std::chrono::milliseconds time)
{
    const double scale = g_scale.load();
    if (time.count() <= 0 || scale == 1.0)
        return time;
    // Without the floor, 20 ms at 0.01 would round from 0.2 to 0, which means no limit.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(double(time.count()) * scale)));
}

}  // namespace velmora
