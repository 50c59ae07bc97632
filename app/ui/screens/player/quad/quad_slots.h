#pragma once

// The multi-view's slot rules, without a window: which channels fill the four slots at opening, how ids
// resolve, which filled slots play within the connection budget and in what order, where the arrow keys
// move the sound, and what makes a tile the same tile.

#include "data/channel.h"
#include "data/line_up_ids.h"
#include "data/player/quad_view_args.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <array>
#include <chrono>
#include <optional>

namespace velmora {

using QuadSlots = std::array<std::optional<Channel>, 4>;

inline constexpr std::chrono::milliseconds kQuadOpenStep{850};
inline constexpr int kMinConnectionBudget = 2;
inline constexpr int kMaxConnectionBudget = 4;

// The channels by id; for a repeated id the later channel wins.
[[nodiscard]] LineUpIds quadChannelsById(const LineUp &channels);
// Slot i takes the channel of ids[i]; "", a missing entry or an unknown id leaves it empty.
[[nodiscard]] QuadSlots quadChannelsFromIds(const LineUpIds &byId, const QStringList &ids);
// The chosen ids when one of them resolves; otherwise up to four distinct channels from initialIndex on.
[[nodiscard]] QuadSlots quadInitialSlots(const QuadViewArgs &args);
[[nodiscard]] QStringList quadSlotIds(const QuadSlots &slots);
[[nodiscard]] bool hasAnyChannel(const QuadSlots &slots);
[[nodiscard]] int firstFilledSlot(const QuadSlots &slots);
// The active slot first when filled, then the other filled slots in order, cut to the budget.
[[nodiscard]] QList<int> quadLiveSlotIndexes(const QuadSlots &slots, int active, int budget);
// The slot the arrows lead to: a 2 x 2 grid, or a line of four in the focus layout.
[[nodiscard]] int quadMoveActive(int active, bool focusMode, int dx, int dy);
// "quad-<slot>-<channel id>", "empty" in place of the id for an empty slot.
[[nodiscard]] QString quadTileIdentity(int slot, const std::optional<Channel> &channel);
[[nodiscard]] int clampConnectionBudget(qint64 budget);

}  // namespace velmora
