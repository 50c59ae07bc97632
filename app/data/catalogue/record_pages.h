#pragma once

// Big record lists on huge pages: a list of 100,000 films is about 45 MB of records, which small pages
// fault in 4 KB at a time while the list is read. Only a hint: the list works the same without it.

#include <QList>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstddef>
#include <cstdint>

namespace velmora {

// The whole huge pages inside [data, data + bytes).
inline void adviseHugePages(const void *data, std::size_t bytes)
{
#if defined(__linux__)
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = begin + bytes;
    const std::uintptr_t from = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = end & ~(kHugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), std::size_t(to - from), MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// Only whole huge pages inside the list's own memory.
template <typename Item>
void adviseHugePages(const QList<Item> &items)
{
    adviseHugePages(items.constData(), std::size_t(items.capacity()) * sizeof(Item));
}

}  // namespace velmora
