#pragma once

// Big record lists on huge pages: a list of 100,000 films is about 45 MB of records, which small pages
// fault in 4 KB at a time while the list is read. Only hints: the list works the same without them.

#include <QList>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>

namespace velmora {

#if defined(__linux__)
// Gives the advice for the whole pages of pageSize inside [data, data + bytes): the pages at either end may
// hold memory of others. Whether there were any and the system took it.
inline bool adviseWholePages(const void *data, std::size_t bytes, std::uintptr_t pageSize, int advice)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (begin + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t to = (begin + bytes) & ~(pageSize - 1);
    return to > from && madvise(reinterpret_cast<void *>(from), std::size_t(to - from), advice) == 0;
}
#endif

// The whole huge pages inside [data, data + bytes).
inline void adviseHugePages(const void *data, std::size_t bytes)
{
#if defined(__linux__)
    adviseWholePages(data, bytes, std::uintptr_t(2) << 20, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// Maps the whole pages inside [data, data + bytes) at once, as written memory: memory about to be filled
// then costs one call instead of one fault per page (a fault is dear, most of all in a virtual machine). The
// contents stay as they were; a system without it leaves the pages to fault in as usual.
inline void faultInPages(const void *data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    adviseWholePages(data, bytes, std::uintptr_t(sysconf(_SC_PAGESIZE)), MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// Gives the whole pages inside [data, data + bytes) back to the system: memory nothing reads again. It
// stays allocated, reads as zeros, and a later write there maps a fresh page. Whether any went back.
inline bool releasePages(const void *data, std::size_t bytes)
{
#if defined(__linux__)
    return adviseWholePages(data, bytes, std::uintptr_t(sysconf(_SC_PAGESIZE)), MADV_DONTNEED);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
    return false;
#endif
}

// Only whole huge pages inside the list's own memory.
template <typename Item>
void adviseHugePages(const QList<Item> &items)
{
    adviseHugePages(items.constData(), std::size_t(items.capacity()) * sizeof(Item));
}

}  // namespace velmora
