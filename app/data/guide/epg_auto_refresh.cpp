#include "data/guide/epg_auto_refresh.h"

#include "data/guide/epg_index_provider.h"
#include "data/sources/providers_notifier.h"
#include "platform/state/instantiate.h"
#include "platform/state/run_detached.h"

#include <QTimer>

#include <memory>

namespace velmora {

namespace {

QCoro::Task<> invalidateXtreamGuides(Ref ref)
{
    SourceList sources;
    try {
        sources = co_await ref.readAsync(providersProvider);
    } catch (...) {
        co_return;  // no list, nothing to reload; the next tick tries again
    }
    if (!ref.mounted())
        co_return;
    for (const IptvProviderPtr &source : sources)
        if (source->kind == ProviderKind::xtream)
            ref.invalidate(epgIndexProvider(source));
}

}  // namespace

std::monostate startEpgAutoRefresh(Ref ref)
{
    auto timer = std::make_shared<QTimer>();
    timer->setInterval(ref.watch(epgRefreshPeriodProvider));
    QObject::connect(timer.get(), &QTimer::timeout, [ref] {
        if (ref.mounted())
            runDetached(invalidateXtreamGuides(ref), [](const QString &why) {
                qWarning("guide refresh: %s", qPrintable(why));
            });
    });
    timer->start();
    ref.onDispose([timer] { timer->stop(); });
    return {};
}

const Provider<std::chrono::milliseconds> epgRefreshPeriodProvider([](Ref) { return kGuideRefreshPeriod; },
                                                                   {.name = "epgRefreshPeriodProvider"});

const Provider<std::monostate> epgAutoRefreshProvider(
    [](Ref ref) { return startEpgAutoRefresh(std::move(ref)); },
    {.autoDispose = true, .name = "epgAutoRefreshProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::chrono::milliseconds);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::monostate);

}  // namespace velmora
