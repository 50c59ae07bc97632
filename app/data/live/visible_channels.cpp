#include "data/live/visible_channels.h"

#include "data/live/channel_loader.h"
#include "data/live/channel_prefs_notifier.h"
#include "data/live/channel_taxonomy.h"

namespace velmora {

LineUp visibleChannels(const LineUp &channels, const ChannelPrefs &prefs)
{
    const bool filtered = prefs.hasAnyFilter();
    // Groups repeat over a line-up: each group's adult test is made once.
    QHash<QString, bool> adultGroup;
    return channels.filtered([&](qsizetype i) {
        const QString &group = channels.group(i);
        auto adult = adultGroup.constFind(group);
        if (adult == adultGroup.cend())
            adult = adultGroup.insert(group, !group.isEmpty() && isAdultContent(QString(), {.group = group}));
        if (*adult || isAdultContent(channels.name(i)))
            return false;
        return !filtered
            || channelMatches(channels.id(i), group, prefs.categories, prefs.hiddenChannels, prefs.hiddenGroups,
                              prefs.languages);
    });
}

QCoro::Task<LineUp> buildVisibleChannels(Ref ref, IptvProviderPtr source)
{
    if (!source)
        throw ProgrammingError(QStringLiteral("No source to list channels for"));
    const LineUp channels = co_await ref.watchAsync(channelsProvider(source));
    const ChannelPrefs prefs = co_await ref.watchAsync(channelPrefsProvider(source->id));
    co_return visibleChannels(channels, prefs);
}

const FutureProviderFamily<IptvProviderPtr, LineUp> visibleChannelsProvider(
    [](Ref ref, IptvProviderPtr source) -> QCoro::Task<LineUp> {
        co_return co_await buildVisibleChannels(std::move(ref), std::move(source));
    },
    {.name = "visibleChannelsProvider"});

}  // namespace velmora
