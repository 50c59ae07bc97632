#pragma once

// Tests run the clients' real time-outs at a fraction of their length, so that a guide's two minutes and a
// reply's half minute of silence keep their proportions and take seconds: every connect, send and receive
// time-out, silence limit and deadline of a request is multiplied by the scale. The product never sets it.

#include <chrono>

namespace velmora {

void setHttpTimeScaleForTests(double scale);
// At least a millisecond when the time is set at all: zero still means none.
[[nodiscard]] std::chrono::milliseconds scaledHttpTime(std::chrono::milliseconds time);

}  // namespace velmora
