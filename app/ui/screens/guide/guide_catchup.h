#pragma once

// What the guide offers for a past programme: the catch-up mark of its block and the timeshift Channel
// that plays or saves it.

#include "data/channel.h"
#include "data/guide/epg_programme.h"
#include "data/live/panel_clock.h"
#include "data/sources/iptv_provider.h"

#include <QDateTime>

#include <optional>

namespace velmora::guide {

// The block's marks, with now taken once per row.
[[nodiscard]] bool isLive(qint64 startMs, qint64 stopMs, qint64 nowMs);
[[nodiscard]] bool hasCatchupMark(const Channel &channel, qint64 startMs, qint64 stopMs, qint64 nowMs);

// The duration handed to the timeshift URL: whole minutes, 1..1440.
[[nodiscard]] int timeshiftMinutes(const EpgProgramme &programme);

// The catch-up Channel of a past programme, or none (not past, no archive, no stream id, not an Xtream
// source, missing credentials, too old). Its URL names the start on the source's panel clock.
[[nodiscard]] std::optional<Channel> catchupChannel(const Channel &channel, const EpgProgramme &programme,
                                                    const IptvProvider &source, const PanelClock &panel,
                                                    const QDateTime &now);

}  // namespace velmora::guide
