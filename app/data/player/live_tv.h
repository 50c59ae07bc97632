#pragma once

// The live-TV rules of the full player: the neighbour a zap goes to, the channel a zap is heading for
// (one value for the whole application, read by the next player page), the "Last Channel" pick, and the
// programme progress of the banner and the information panel.

#include "data/channel.h"
#include "data/line_up.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <chrono>
#include <optional>

namespace velmora {

inline constexpr std::chrono::milliseconds kZapBannerDuration{1800};

// The channel delta places away from currentId, wrapping at both ends; none when the list is empty or
// currentId is not in it.
[[nodiscard]] std::optional<Channel> neighborChannel(const LineUp &visible, const QString &currentId,
                                                     int delta);
// Where a zap of delta goes: the neighbour, unless there is none or it is the playing channel itself.
[[nodiscard]] std::optional<Channel> zapTarget(const LineUp &visible, const QString &currentId,
                                               int delta);

// The application-wide channel id a zap is heading for. A player page takes it only when it is its own.
void setPendingZapChannelId(const QString &id);
[[nodiscard]] std::optional<QString> pendingZapChannelId();
// True (and the value cleared) when the pending id is channelId.
[[nodiscard]] bool takePendingZap(const QString &channelId);

// The newest recent that is not the playing channel and that the visible list shows.
[[nodiscard]] std::optional<Channel> previousRecentChannel(const QStringList &recents,
                                                           const LineUp &visible,
                                                           const QString &currentId);

// Elapsed over length in whole seconds, clamped to 0..1; none for an empty or backwards programme.
[[nodiscard]] std::optional<double> programmeProgress(const QDateTime &start, const QDateTime &stop,
                                                      const QDateTime &now);

}  // namespace velmora
