#include "data/guide/epg_text_arena.h"

#include <new>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#else
#include <cstdlib>
#endif

namespace velmora {

namespace {

#ifdef Q_OS_LINUX
constexpr qsizetype kPage = 4096;

qsizetype roundUp(qsizetype bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}
#endif

}  // namespace

EpgTextArena::EpgTextArena(qsizetype capacity)
{
    if (capacity > 0)
        grow(capacity);
}

EpgTextArena::~EpgTextArena()
{
    release();
}

EpgTextArena::EpgTextArena(EpgTextArena &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
{
}

EpgTextArena &EpgTextArena::operator=(EpgTextArena &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void EpgTextArena::release()
{
    if (!m_data)
        return;
#ifdef Q_OS_LINUX
    munmap(m_data, std::size_t(m_capacity));
#else
    std::free(m_data);
#endif
    m_data = nullptr;
    m_capacity = 0;
    m_size = 0;
}

void EpgTextArena::grow(qsizetype needed)
{
    const qsizetype wanted = qMax(needed, m_capacity * 2);
#ifdef Q_OS_LINUX
    const qsizetype capacity = roundUp(wanted);
    void *block = m_data ? mremap(m_data, std::size_t(m_capacity), std::size_t(capacity), MREMAP_MAYMOVE)
                         : mmap(nullptr, std::size_t(capacity), PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    madvise(block, std::size_t(capacity), MADV_HUGEPAGE);  // a hint; without it the pages are small
#else
    const qsizetype capacity = wanted;
    void *block = std::realloc(m_data, std::size_t(capacity));
    if (!block)
        throw std::bad_alloc();
#endif
    m_data = static_cast<char *>(block);
    m_capacity = capacity;
}

void EpgTextArena::shrinkToFit()
{
    if (!m_data)
        return;
    if (m_size == 0) {
        release();
        return;
    }
#ifdef Q_OS_LINUX
    const qsizetype capacity = roundUp(m_size);
    if (capacity >= m_capacity)
        return;
    void *block = mremap(m_data, std::size_t(m_capacity), std::size_t(capacity), 0);  // shrinks in place
    if (block == MAP_FAILED)
        return;
#else
    const qsizetype capacity = m_size;
    void *block = std::realloc(m_data, std::size_t(capacity));
    if (!block)
        return;
#endif
    m_data = static_cast<char *>(block);
    m_capacity = capacity;
}

}  // namespace velmora
