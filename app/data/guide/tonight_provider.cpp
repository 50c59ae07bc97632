#include "data/guide/tonight_provider.h"

#include "data/guide/epg_index_provider.h"
#include "data/guide/tonight.h"
#include "data/live/channel_loader.h"
#include "data/profiles/pin_controller.h"
#include "data/profiles/profiles_notifier.h"
#include "data/sources/providers_notifier.h"
#include "platform/services.h"
#include "platform/state/instantiate.h"

namespace velmora {

QCoro::Task<QList<TonightItem>> buildTonight(Ref ref)
{
    const std::optional<QString> maxRating = ref.watch(currentProfileProvider).maxRating;
    const QDateTime now = ref.watch(clockProvider)->now();
    const SourceList sources = co_await ref.watchAsync(providersProvider);

    QList<TonightSource> inputs;
    QList<LineUp> channelsOf;
    for (const IptvProviderPtr &source : sources) {
        if (source->kind != ProviderKind::xtream)
            continue;
        TonightSource input;
        input.guide = co_await ref.watchAsync(epgIndexProvider(source));
        LineUp channels = co_await ref.watchAsync(channelsProvider(source));
        input.channelGuideIds.reserve(channels.size());
        for (qsizetype i = 0; i < channels.size(); ++i)
            input.channelGuideIds.append(channels.epgChannelId(i));
        inputs.append(std::move(input));
        channelsOf.append(std::move(channels));
    }

    const auto allowed = [](const QString &rating, const QString &maximum) {
        return isRatingAllowed(rating, maximum);
    };
    QList<TonightItem> items;
    for (TonightPick &pick : pickTonight(inputs, now, maxRating, allowed))
        items.append(TonightItem{std::move(pick.programme), channelsOf[pick.source][pick.channel]});
    co_return items;
}

const FutureProvider<QList<TonightItem>> tonightProvider([](Ref ref) { return buildTonight(std::move(ref)); },
                                                         {.autoDispose = true, .name = "tonightProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<TonightItem>);

}  // namespace velmora
