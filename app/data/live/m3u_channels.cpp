#include "data/live/m3u_channels.h"

namespace velmora {

QList<Channel> channelsFromPlaylist(const QList<M3uChannel> &entries, const QString &providerId)
{
    QList<Channel> channels;
    channels.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const M3uChannel &entry = entries[i];
        Channel channel;
        channel.id = providerId + u':' + QString::number(i);
        channel.providerId = providerId;
        channel.name = entry.name;
        channel.url = entry.url;
        channel.logo = entry.tvgLogo;
        channel.group = entry.groupTitle;
        channel.epgChannelId = entry.tvgId;
        channels.append(std::move(channel));
    }
    return channels;
}

}  // namespace velmora
