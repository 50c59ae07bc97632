#include "data/line_up_ids.h"

#include <QHashFunctions>

#include <bit>

namespace velmora {

LineUpIds::LineUpIds(LineUp lineUp, Repeated repeated)
    : m_lineUp(std::move(lineUp))
{
    const qsizetype rows = m_lineUp.size();
    if (rows == 0)
        return;
    m_slots.assign(std::bit_ceil(size_t(rows) * 2), 0);
    const size_t mask = m_slots.size() - 1;
    for (qsizetype row = 0; row < rows; ++row) {
        const QByteArrayView id = m_lineUp.idUtf8(row);
        for (size_t at = slotOf(id);; at = (at + 1) & mask) {
            quint32 &slot = m_slots[at];
            if (slot == 0) {
                slot = quint32(row + 1);
                break;
            }
            if (m_lineUp.idUtf8(qsizetype(slot) - 1) == id) {
                if (repeated == Repeated::last)
                    slot = quint32(row + 1);
                break;
            }
        }
    }
}

LineUpIds LineUpIds::unindexed(LineUp lineUp)
{
    LineUpIds ids;
    ids.m_lineUp = std::move(lineUp);
    return ids;
}

size_t LineUpIds::slotOf(QByteArrayView id) const
{
    return size_t(qHash(id)) & (m_slots.size() - 1);
}

qsizetype LineUpIds::indexOf(const QString &id) const
{
    if (m_slots.empty())
        return -1;
    const QByteArray key = id.toUtf8();
    const size_t mask = m_slots.size() - 1;
    for (size_t at = slotOf(key);; at = (at + 1) & mask) {
        const quint32 slot = m_slots[at];
        if (slot == 0)
            return -1;
        if (m_lineUp.idUtf8(qsizetype(slot) - 1) == QByteArrayView(key))
            return qsizetype(slot) - 1;
    }
}

std::optional<Channel> LineUpIds::find(const QString &id) const
{
    const qsizetype row = indexOf(id);
    if (row < 0)
        return std::nullopt;
    return m_lineUp.at(row);
}

}  // namespace velmora
