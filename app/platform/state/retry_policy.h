#pragma once

#include <QtGlobal>

#include <algorithm>
#include <chrono>

namespace velmora {

// How often and when a build that failed with a transient velmora::Exception is computed again: the n-th retry
// (n from 0) after base x 2^n, capped, at most maxRetries times.
struct RetryPolicy
{
    int maxRetries = 10;
    std::chrono::milliseconds base{200};
    std::chrono::milliseconds cap{6400};

    [[nodiscard]] std::chrono::milliseconds delay(int n) const
    {
        const auto shifted = base.count() * (qint64(1) << std::clamp(n, 0, 30));
        return std::chrono::milliseconds(std::min<qint64>(shifted, cap.count()));
    }
};

}  // namespace velmora
