#pragma once

// What the four-channel picker decides, without a window: the four slots and which one the next pick
// fills, the language and group drop-downs' entries, and the channels the two filters keep.

#include "data/channel.h"
#include "data/live/channel_taxonomy.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

inline constexpr int kQuadSlots = 4;

class QuadPicks
{
public:
    // The first four of ids, padded with "" (an empty slot); the first empty slot is current, else slot 1.
    explicit QuadPicks(const QStringList &ids = {});

    [[nodiscard]] const QStringList &ids() const { return m_ids; }
    [[nodiscard]] int current() const { return m_current; }
    // The first slot holding id, or -1.
    [[nodiscard]] int slotOf(const QString &id) const;
    // Slots whose id is not "".
    [[nodiscard]] int chosenCount() const;

    // A channel already placed only makes its slot current; another fills the current slot, and the next
    // pick goes to the first empty slot, else to the slot after this one.
    void pick(const QString &id);
    void removeAt(int slot);
    void clear();
    void setCurrent(int slot);

private:
    [[nodiscard]] int firstEmpty() const;

    QStringList m_ids;
    int m_current = 0;
};

// The languages of the channels' groups by count, without "other".
[[nodiscard]] QList<LanguageCount> quadLanguageCounts(const LineUp &channels);
// The trimmed, non-empty groups of the channels that pass the language ("" = all), each once, sorted
// without regard to case.
[[nodiscard]] QStringList quadGroups(const LineUp &channels, const QString &language);
// The channels, in order, that pass the language and the trimmed group ("" = all of either).
[[nodiscard]] LineUp quadLanguageAndGroup(const LineUp &channels, const QString &language, const QString &group);

}  // namespace velmora
