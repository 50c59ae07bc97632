#pragma once

// The JSON readers are built more than once: a portable copy, and where the build can, copies for the
// vector units of newer processors (simdjson reads values with the kernel it was compiled for, not the one
// the processor has). Each copy's code lives in a namespace of its own; the public entry points pick the
// copy for this processor once per process.

#include <QString>

#include <optional>

// The build defines VELMORA_JSON_KERNEL for a processor-specific copy of a reader, and VELMORA_JSON_KERNELS
// where it builds such copies. A copy's code is in `inline namespace VELMORA_JSON_KERNEL_NS`, so that its
// names differ from every other copy's while the code reads as one.
#if defined(VELMORA_JSON_KERNEL)
#define VELMORA_JSON_KERNEL_NS VELMORA_JSON_KERNEL
#else
#define VELMORA_JSON_KERNEL_NS kernel_portable
#endif

namespace velmora::json_kernel {

enum class Kernel { portable, haswell, icelake };

// The copy this process's readers run: the best one built that the processor and the system support, as
// simdjson judges them when the program starts.
[[nodiscard]] Kernel current();
[[nodiscard]] QString name(Kernel kernel);

// Tests and benchmarks only: run this copy from now on (it must be supported); nullopt returns to current().
void setKernelForTests(std::optional<Kernel> kernel);
[[nodiscard]] bool built(Kernel kernel);
[[nodiscard]] bool supported(Kernel kernel);

template <typename Function>
[[nodiscard]] Function pick(Function portable, [[maybe_unused]] Function haswell, [[maybe_unused]] Function icelake)
{
#if defined(VELMORA_JSON_KERNELS)
    switch (current()) {
    case Kernel::icelake:
        return icelake;
    case Kernel::haswell:
        return haswell;
    case Kernel::portable:
        break;
    }
#endif
    return portable;
}

}  // namespace velmora::json_kernel

// Each copy's entry points are in <space>::<kernel>::readers (space fully qualified); this gives the one for
// this processor.
#if defined(VELMORA_JSON_KERNELS)
#define VELMORA_JSON_KERNEL_PICK(space, function)                                                                 \
    ::velmora::json_kernel::pick(space::kernel_portable::readers::function, space::kernel_haswell::readers::function, \
                                 space::kernel_icelake::readers::function)
#else
#define VELMORA_JSON_KERNEL_PICK(space, function) space::kernel_portable::readers::function
#endif

// Declares entry points (a list of declarations) in the copies other than the one being compiled.
#if defined(VELMORA_JSON_KERNELS) && !defined(VELMORA_JSON_KERNEL)
#define VELMORA_JSON_KERNEL_DECLARE(...)                                                                         \
    namespace kernel_haswell::readers {                                                                          \
    __VA_ARGS__                                                                                                   \
    }                                                                                                             \
    namespace kernel_icelake::readers {                                                                          \
    __VA_ARGS__                                                                                                   \
    }
#else
#define VELMORA_JSON_KERNEL_DECLARE(...)
#endif
