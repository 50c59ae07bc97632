#include "platform/background.h"

#include <atomic>

namespace velmora {

namespace {
std::atomic<BackgroundProbe> s_probe{nullptr};
}

void setBackgroundProbe(BackgroundProbe probe)
{
    s_probe.store(probe);
}

void callBackgroundProbe(const char *job)
{
    if (const BackgroundProbe probe = s_probe.load())
        probe(job);
}

}  // namespace velmora
