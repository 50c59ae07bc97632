#include "data/live/panel_clocks_notifier.h"

#include "data/live/xtream_api.h"
#include "data/live/xtream_reply.h"
#include "platform/state/instantiate.h"

namespace velmora {

QCoro::Task<PanelClocks> PanelClocksNotifier::build(Ref ref)
{
    // An ask still waiting on its panel when the container goes ends with it.
    ref.onDispose([this, ref] {
        if (!ref.mounted())
            m_leaving.cancel();
    });
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::Prefs);
    const QJsonObject stored = m_deps.prefs->getObjectOrEmpty(prefkeys::panelClocks.text());
    PanelClocks clocks;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (!it->isObject())
            continue;
        const PanelClock clock = PanelClock::fromJson(it->toObject());
        if (clock.zone || clock.offsetSeconds)
            clocks.insert(it.key(), clock);
    }
    co_return clocks;
}

QCoro::Task<> PanelClocksNotifier::persist(PanelClocks clocks)
{
    QJsonObject json;
    for (auto it = clocks.cbegin(); it != clocks.cend(); ++it)
        json.insert(it.key(), it->toJson());
    m_deps.prefs->setJson(prefkeys::panelClocks.text(), json);
    co_return;
}

QCoro::Task<> PanelClocksNotifier::learn(QString sourceId, QJsonObject accountInfo)
{
    auto self = keepAlive();
    const std::optional<PanelClock> stated = PanelClock::fromAccountInfo(accountInfo);
    if (!stated || sourceId.isEmpty())
        co_return;
    const Change change = [sourceId, clock = *stated](PanelClocks current) -> std::optional<PanelClocks> {
        if (current.value(sourceId) == clock)
            return std::nullopt;
        current.insert(sourceId, clock);
        return current;
    };
    try {
        co_await mutate(change);
    } catch (...) {
        // Not kept this time; the next reply states it again.
    }
}

QCoro::Task<> PanelClocksNotifier::askPanel(IptvProvider source)
{
    auto self = keepAlive();
    if (!XtreamCredentials::completeIn(source) || m_asked.contains(source.id))
        co_return;
    m_asked.insert(source.id);
    bool answered = false;
    try {
        const PanelClocks known = co_await future();
        if (known.value(source.id).hasUsableZone())
            co_return;
        const XtreamApi api(XtreamCredentials::forSource(source));
        const QByteArray body = co_await api.replyBody({}, {}, m_leaving);
        answered = true;
        co_await learn(source.id, xtream::accountInfoFromReply(body));
    } catch (...) {
        // A panel that cannot be asked now keeps its catch-up on the known clock, or on this computer's.
    }
    if (!answered)
        m_asked.remove(source.id);
}

const AsyncNotifierProvider<PanelClocksNotifier> panelClocksProvider({.name = "panelClocksProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, PanelClocksNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, PanelClocksNotifier);

}  // namespace velmora
