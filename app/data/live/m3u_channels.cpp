#include "data/live/m3u_channels.h"

namespace velmora {

QList<Channel> channelsFromPlaylist(QList<M3uChannel> entries, const QString &providerId)
{
    QList<Channel> channels;
    channels.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        M3uChannel &entry = entries[i];
        Channel channel;
        channel.id = providerId + u':' + QString::number(i);
        channel.providerId = providerId;
        channel.name = std::move(entry.name);
        channel.url = std::move(entry.url);
        channel.logo = std::move(entry.tvgLogo);
        channel.group = std::move(entry.groupTitle);
        channel.epgChannelId = std::move(entry.tvgId);
        channels.append(std::move(channel));
    }
    return channels;
}

}  // namespace velmora
