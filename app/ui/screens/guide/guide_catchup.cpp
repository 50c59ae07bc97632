#include "ui/screens/guide/guide_catchup.h"

#include "data/live/xtream_credentials.h"
#include "ui/screens/guide/guide_layout.h"

#include <algorithm>

namespace velmora::guide {

namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;

}  // namespace

bool isLive(qint64 startMs, qint64 stopMs, qint64 nowMs)
{
    return startMs < nowMs && nowMs < stopMs;
}

bool hasCatchupMark(const Channel &channel, qint64 startMs, qint64 stopMs, qint64 nowMs)
{
    if (!(stopMs < nowMs) || !channel.catchup || !channel.streamId)
        return false;
    return channel.archiveDays == 0 || (nowMs - startMs) / kDayMs < channel.archiveDays;
}

int timeshiftMinutes(const EpgProgramme &programme)
{
    return int(std::clamp<qint64>(wholeMinutes(programme.start, programme.stop), 1, kMaxBlockMinutes));
}

std::optional<Channel> catchupChannel(const Channel &channel, const EpgProgramme &programme,
                                      const IptvProvider &source, const PanelClock &panel, const QDateTime &now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 startMs = programme.start.toMSecsSinceEpoch();
    if (!(programme.stop.toMSecsSinceEpoch() < nowMs))
        return std::nullopt;
    if (!channel.catchup || !channel.streamId)
        return std::nullopt;
    if (!XtreamCredentials::completeIn(source))
        return std::nullopt;
    if (channel.archiveDays >= 1 && nowMs - startMs > channel.archiveDays * kDayMs)
        return std::nullopt;

    const XtreamCredentials credentials(*source.server, *source.username, *source.password);
    Channel out;
    out.id = channel.id + QStringLiteral(":ts:") + QString::number(startMs);
    out.providerId = channel.providerId;
    out.name = channel.name + QStringLiteral(" · ") + programme.title;
    out.url = credentials.catchupUrl(timeshiftMinutes(programme), programme.start, *channel.streamId, panel);
    out.logo = channel.logo;
    out.group = channel.group;
    out.streamId = channel.streamId;
    out.epgChannelId = channel.epgChannelId;
    out.catchup = false;
    out.archiveDays = 0;
    return out;
}

}  // namespace velmora::guide
