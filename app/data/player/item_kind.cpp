#include "data/player/item_kind.h"

namespace velmora {

ItemKind itemKindOf(const Channel &channel)
{
    return channel.isFilmOrEpisode() ? ItemKind::filmOrEpisode : ItemKind::live;
}

bool isEpisodeId(const QString &id)
{
    return id.contains(QLatin1String(":episode:"));
}

bool isFilmId(const QString &id)
{
    return id.contains(QLatin1String(":vod:"));
}

bool isCatchupId(const QString &id)
{
    return id.contains(QLatin1String(":ts:"));
}

bool isExtraId(const QString &id)
{
    return id.contains(QLatin1String(":extra:"));
}

std::optional<qint64> catchupStartMs(const QString &id)
{
    const qsizetype at = id.lastIndexOf(QLatin1String(":ts:"));
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 startMs = id.mid(at + 4).toLongLong(&ok);
    return ok ? std::optional<qint64>(startMs) : std::nullopt;
}

namespace {
const QLatin1String kRecordingPrefix("rec:");
}

bool isRecordingId(const QString &id)
{
    return id.startsWith(kRecordingPrefix);
}

QString recordingChannelId(const QString &recordingId)
{
    return QString(kRecordingPrefix) + recordingId;
}

std::optional<QString> recordingIdOf(const QString &channelId)
{
    if (!isRecordingId(channelId))
        return std::nullopt;
    return channelId.mid(kRecordingPrefix.size());
}

bool playsAsLive(const Channel &channel)
{
    return isLiveItem(channel) && !isCatchupId(channel.id) && !isRecordingId(channel.id) && !isExtraId(channel.id);
}

QString itemWords(const Channel &channel)
{
    if (isEpisodeId(channel.id))
        return QStringLiteral("this episode");
    if (isFilmId(channel.id))
        return QStringLiteral("this film");
    if (isCatchupId(channel.id) || isRecordingId(channel.id))
        return QStringLiteral("this programme");
    if (isExtraId(channel.id))
        return QStringLiteral("this video");
    return QStringLiteral("this channel");
}

TrackedPlayerProfile playerProfileFor(ItemKind kind)
{
    return kind == ItemKind::live ? TrackedPlayerProfile::liveTv : TrackedPlayerProfile::standard;
}

StreamKind streamKindFor(ItemKind kind)
{
    return kind == ItemKind::live ? StreamKind::live : StreamKind::vod;
}

}  // namespace velmora
