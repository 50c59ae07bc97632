/*
 * Works on plain QuadSlots values and keeps nothing between calls. quadInitialSlots first tries
 * the requested ids through quadChannelsById and quadChannelsFromIds, and walks the line-up when
 * they give no channel. quadSlotIds writes an empty slot as an empty string, which
 * quadChannelsFromIds reads back as an empty slot, so positions survive the round trip.
 */
#include "ui/screens/player/quad/quad_slots.h"

#include <QSet>

#include <algorithm>

namespace velmora {

LineUpIds quadChannelsById(const LineUp &channels)
{
    return LineUpIds(channels, LineUpIds::Repeated::last);
}

QuadSlots quadChannelsFromIds(const LineUpIds &byId, const QStringList &ids)
{
    QuadSlots slots;
    for (int i = 0; i < int(slots.size()); ++i) {
        const QString id = ids.value(i);
        if (!id.isEmpty())
            slots[size_t(i)] = byId.find(id);
    }
    return slots;
}

QuadSlots quadInitialSlots(const QuadViewArgs &args)
{
    QuadSlots slots;
    if (args.channels.isEmpty())
        return slots;
    if (args.initialIds && !args.initialIds->isEmpty()) {
        QuadSlots chosen = quadChannelsFromIds(quadChannelsById(args.channels), *args.initialIds);
        if (hasAnyChannel(chosen))
            return chosen;
    }
    const qsizetype n = args.channels.size();
    // An out-of-range index is pulled to the nearest end; n is at least 1 here, so the upper bound
    // is never negative.
    const qsizetype start = std::clamp<qsizetype>(args.initialIndex, 0, n - 1);
    QSet<QByteArray> taken;
    size_t filled = 0;
    for (qsizetype i = 0; i < n && filled < slots.size(); ++i) {
        // Wraps past the end: with 5 channels and start 3 the order is 3, 4, 0, 1.
        const qsizetype at = (start + i) % n;
        const QByteArray id = args.channels.idUtf8(at).toByteArray();
        // A repeated id uses up no slot, so fewer than four distinct ids leave the last slots
        // empty.
        if (taken.contains(id))
            continue;
        taken.insert(id);
        slots[filled++] = args.channels.at(at);
    }
    return slots;
}

QStringList quadSlotIds(const QuadSlots &slots)
{
    QStringList ids;
    for (const std::optional<Channel> &slot : slots)
        ids << (slot ? slot->id : QString());
    return ids;
}

bool hasAnyChannel(const QuadSlots &slots)
{
    return firstFilledSlot(slots) >= 0;
}

int firstFilledSlot(const QuadSlots &slots)
{
    for (int i = 0; i < int(slots.size()); ++i)
        if (slots[size_t(i)])
            return i;
    return -1;
}

QList<int> quadLiveSlotIndexes(const QuadSlots &slots, int active, int budget)
{
    QList<int> order;
    if (active >= 0 && active < int(slots.size()) && slots[size_t(active)])
        order << active;
    for (int i = 0; i < int(slots.size()); ++i)
        if (i != active && slots[size_t(i)])
            order << i;
    // With slots 0, 2 and 3 filled, active 2 and budget 2, the order 2, 0, 3 is cut to 2, 0. A
    // budget of 0 still lets two play.
    return order.mid(0, clampConnectionBudget(budget));
}

int quadMoveActive(int active, bool focusMode, int dx, int dy)
{
    if (focusMode)
        return std::clamp(active + dx + dy, 0, 3);
    // Slot 1 is row 0, column 1, so dy = 1 leads to row 1, column 1, which is slot 3. A step over
    // the edge stays put instead of wrapping.
    const int row = std::clamp(active / 2 + dy, 0, 1);
    const int column = std::clamp(active % 2 + dx, 0, 1);
    return row * 2 + column;
}

QString quadTileIdentity(int slot, const std::optional<Channel> &channel)
{
    return QStringLiteral("quad-%1-%2").arg(slot).arg(channel ? channel->id : QStringLiteral("empty"));
}

int clampConnectionBudget(qint64 budget)
{
    // Clamped while still 64 bits wide, so a huge budget cannot overflow in the narrowing to int.
    return int(std::clamp<qint64>(budget, kMinConnectionBudget, kMaxConnectionBudget));
}

}  // namespace velmora
