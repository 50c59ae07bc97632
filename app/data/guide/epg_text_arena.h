#pragma once

#include <QtGlobal>

#include <cstring>

namespace velmora {

// The guide's text in one growable block. On Linux a big block is mapped with huge pages: a big feed writes
// tens of megabytes of fresh memory, and taking that one 4 KiB page fault at a time cost more than the
// rest of the parse. Small blocks come from the heap, where a mapping would cost more than it saves.
class EpgTextArena
{
public:
    EpgTextArena() = default;
    explicit EpgTextArena(qsizetype capacity);
    ~EpgTextArena();
    EpgTextArena(EpgTextArena &&other) noexcept;
    EpgTextArena &operator=(EpgTextArena &&other) noexcept;
    EpgTextArena(const EpgTextArena &) = delete;
    EpgTextArena &operator=(const EpgTextArena &) = delete;

    [[nodiscard]] const char *constData() const { return m_data; }
    [[nodiscard]] char *data() { return m_data; }
    [[nodiscard]] qsizetype size() const { return m_size; }
    [[nodiscard]] qsizetype capacity() const { return m_capacity; }

    // Throws std::bad_alloc when the block cannot grow.
    void append(const char *text, qsizetype size)
    {
        if (m_size + size > m_capacity)
            grow(m_size + size);
        std::memcpy(m_data + m_size, text, std::size_t(size));
        m_size += size;
    }
    void truncate(qsizetype size) { m_size = qMin(size, m_size); }
    void shrinkToFit();

private:
    void grow(qsizetype needed);
    void release();

    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    bool m_mapped = false;
};

}  // namespace velmora
