#include "platform/json_kernel.h"

#include <simdjson.h>

#include <atomic>
#include <string>

namespace velmora::json_kernel {

namespace {

constexpr int kNoOverride = -1;
std::atomic<int> g_override{kNoOverride};

Kernel detected()
{
    // simdjson's own choice has checked the processor's features and that the system saves their registers.
    const std::string active = simdjson::get_active_implementation()->name();
    if (active == "icelake" && built(Kernel::icelake))
        return Kernel::icelake;
    if ((active == "icelake" || active == "haswell") && built(Kernel::haswell))
        return Kernel::haswell;
    return Kernel::portable;
}

}  // namespace

bool built(Kernel kernel)
{
#if defined(VELMORA_JSON_KERNELS)
    Q_UNUSED(kernel);
    return true;
#else
    return kernel == Kernel::portable;
#endif
}

bool supported(Kernel kernel)
{
    static const Kernel best = detected();
    return built(kernel) && int(kernel) <= int(best);
}

Kernel current()
{
    static const Kernel best = detected();
    const int forced = g_override.load(std::memory_order_relaxed);
    return forced == kNoOverride ? best : Kernel(forced);
}

QString name(Kernel kernel)
{
    switch (kernel) {
    case Kernel::icelake:
        return QStringLiteral("icelake");
    case Kernel::haswell:
        return QStringLiteral("haswell");
    case Kernel::portable:
        break;
    }
    return QStringLiteral("portable");
}

void setKernelForTests(std::optional<Kernel> kernel)
{
    g_override.store(kernel && supported(*kernel) ? int(*kernel) : kNoOverride, std::memory_order_relaxed);
}

}  // namespace velmora::json_kernel
