#pragma once

// A line-up's rows by channel id, for the few ids a screen looks up (favourites, recents, a picked
// channel): one table of row numbers over the line-up's own texts, no QString per row.

#include "data/line_up.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

class LineUpIds
{
public:
    // Which row a repeated id maps to.
    enum class Repeated { first, last };

    LineUpIds() = default;
    explicit LineUpIds(LineUp lineUp, Repeated repeated = Repeated::first);
    // The line-up without the table, for a caller that looks no id up: every id is then missing.
    [[nodiscard]] static LineUpIds unindexed(LineUp lineUp);

    // The row of the line-up with this id, or -1.
    [[nodiscard]] qsizetype indexOf(const QString &id) const;
    [[nodiscard]] bool contains(const QString &id) const { return indexOf(id) >= 0; }
    [[nodiscard]] std::optional<Channel> find(const QString &id) const;
    [[nodiscard]] const LineUp &lineUp() const { return m_lineUp; }
    [[nodiscard]] bool isEmpty() const { return m_lineUp.isEmpty(); }

    // Bytes of the table, for the benchmarks.
    [[nodiscard]] qsizetype heldBytes() const { return qsizetype(m_slots.capacity() * sizeof(quint32)); }

private:
    [[nodiscard]] size_t slotOf(QByteArrayView id) const;

    LineUp m_lineUp;
    // Row + 1 per slot, 0 for an empty one; a power of two long, at most half full.
    std::vector<quint32> m_slots;
};

}  // namespace velmora
