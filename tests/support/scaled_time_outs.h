#pragma once

// While it lives, every HTTP request's time-outs and deadline run at a fraction of their real length
// (platform/net/time_scale.h): a guide's 120 s take 1.2 s at 1/100, in the same proportion to everything else.
//
//   const ScaledTimeOuts fast(1.0 / 100);

#include "platform/net/time_scale.h"

namespace velmora::test {

class ScaledTimeOuts
{
public:
    explicit ScaledTimeOuts(double scale) { setHttpTimeScaleForTests(scale); }
    ~ScaledTimeOuts() { setHttpTimeScaleForTests(1.0); }
    ScaledTimeOuts(const ScaledTimeOuts &) = delete;
    ScaledTimeOuts &operator=(const ScaledTimeOuts &) = delete;

    // A real length at the scale.
    [[nodiscard]] static std::chrono::milliseconds of(std::chrono::milliseconds real) { return scaledHttpTime(real); }
};

}  // namespace velmora::test
