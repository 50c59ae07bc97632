#include "data/guide/epg_text_arena.h"

#include <cstring>
#include <new>
#include <utility>

#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace velmora {

namespace {

#ifdef Q_OS_LINUX
constexpr qsizetype kPage = 4096;
constexpr qsizetype kMapFrom = qsizetype(8) << 20;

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
    , m_mapped(std::exchange(other.m_mapped, false))
{
}

EpgTextArena &EpgTextArena::operator=(EpgTextArena &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void EpgTextArena::release()
{
    if (!m_data)
        return;
#ifdef Q_OS_LINUX
    if (m_mapped)
        munmap(m_data, std::size_t(m_capacity));
    else
#endif
        std::free(m_data);
    m_data = nullptr;
    m_mapped = false;
    m_capacity = 0;
    m_size = 0;
}

void EpgTextArena::grow(qsizetype needed)
{
    const qsizetype wanted = qMax(needed, m_capacity * 2);
#ifdef Q_OS_LINUX
    if (m_mapped || wanted >= kMapFrom) {
        const qsizetype capacity = roundUp(wanted);
        void *block = MAP_FAILED;
        if (m_mapped) {
            block = mremap(m_data, std::size_t(m_capacity), std::size_t(capacity), MREMAP_MAYMOVE);
        } else {
            block = mmap(nullptr, std::size_t(capacity), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (block != MAP_FAILED && m_data)
                std::memcpy(block, m_data, std::size_t(m_size));
        }
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        madvise(block, std::size_t(capacity), MADV_HUGEPAGE);  // a hint; without it the pages are small
        if (!m_mapped)
            std::free(m_data);
        m_data = static_cast<char *>(block);
        m_capacity = capacity;
        m_mapped = true;
        return;
    }
#endif
    void *block = std::realloc(m_data, std::size_t(wanted));
    if (!block)
        throw std::bad_alloc();
    m_data = static_cast<char *>(block);
    m_capacity = wanted;
}

void EpgTextArena::shrinkToFit()
{
    if (!m_data)
        return;
    if (m_size == 0) {
        release();
        return;
    }
    qsizetype capacity = m_size;
    void *block = nullptr;
#ifdef Q_OS_LINUX
    if (m_mapped) {
        capacity = roundUp(m_size);
        if (capacity >= m_capacity)
            return;
        block = mremap(m_data, std::size_t(m_capacity), std::size_t(capacity), 0);  // shrinks in place
        if (block == MAP_FAILED)
            return;
    } else
#endif
    {
        block = std::realloc(m_data, std::size_t(capacity));
        if (!block)
            return;
    }
    m_data = static_cast<char *>(block);
    m_capacity = capacity;
}

}  // namespace velmora
