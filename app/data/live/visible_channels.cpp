#include "data/live/visible_channels.h"

#include "data/live/channel_loader.h"
#include "data/live/channel_prefs_notifier.h"
#include "data/live/channel_taxonomy.h"

namespace velmora {

QList<Channel> visibleChannels(const QList<Channel> &channels, const ChannelPrefs &prefs)
{
    const bool filtered = prefs.hasAnyFilter();
    QList<Channel> visible;
    visible.reserve(channels.size());
    for (const Channel &channel : channels) {
        if (isAdultContent(channel.name, {.group = channel.group}))
            continue;
        if (filtered
            && !channelMatches(channel, prefs.categories, prefs.hiddenChannels, prefs.hiddenGroups, prefs.languages))
            continue;
        visible.append(channel);
    }
    return visible;
}

QCoro::Task<QList<Channel>> buildVisibleChannels(Ref ref, IptvProviderPtr source)
{
    if (!source)
        throw ProgrammingError(QStringLiteral("No source to list channels for"));
    const QList<Channel> channels = co_await ref.watchAsync(channelsProvider(source));
    const ChannelPrefs prefs = co_await ref.watchAsync(channelPrefsProvider(source->id));
    co_return visibleChannels(channels, prefs);
}

const FutureProviderFamily<IptvProviderPtr, QList<Channel>> visibleChannelsProvider(
    [](Ref ref, IptvProviderPtr source) -> QCoro::Task<QList<Channel>> {
        co_return co_await buildVisibleChannels(std::move(ref), std::move(source));
    },
    {.name = "visibleChannelsProvider"});

}  // namespace velmora
