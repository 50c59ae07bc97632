#include "data/live/channel_prefs_notifier.h"

#include "data/live/channel_prefs_cloud.h"
#include "platform/errors.h"
#include "platform/state/instantiate.h"

namespace velmora {

QString ChannelPrefsNotifier::localKey(const QString &providerId)
{
    return prefkeys::channelPrefs.of(providerId);
}

QCoro::Task<ChannelPrefs> ChannelPrefsNotifier::build(Ref ref, QString providerId)
{
    m_providerId = providerId;
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::PrefsAndSync);
    const StoreDeps deps = m_deps;

    const std::optional<QJsonDocument> stored = deps.prefs->getJson(localKey(providerId), JsonShape::Object);
    ChannelPrefs local = stored ? ChannelPrefs::fromJson(stored->object()) : ChannelPrefs{};
    if (deps.sync->isSignedIn()) {
        std::optional<ChannelPrefs> cloud;
        try {
            cloud = co_await deps.sync->area<ChannelPrefsCloud>().pull(providerId);
        } catch (...) {
            // The account's copy is optional; the local filters stand.
        }
        if (cloud) {
            deps.prefs->setJson(localKey(providerId), cloud->toJson(), ChannelPrefs::jsonOrder());
            local = *cloud;
        }
    }
    co_return local;
}

QCoro::Task<> ChannelPrefsNotifier::persist(ChannelPrefs prefs)
{
    if (!m_deps.prefs || !m_deps.sync)
        throw ProgrammingError(QStringLiteral("The line-up filters of %1 are not loaded").arg(m_providerId));
    m_deps.prefs->setJson(localKey(m_providerId), prefs.toJson(), ChannelPrefs::jsonOrder());
    co_return;
}

ChannelPrefsNotifier::Push ChannelPrefsNotifier::mirror()
{
    return [this](const ChannelPrefs &next) -> std::optional<QCoro::Task<>> {
        return m_deps.sync->area<ChannelPrefsCloud>().push(m_providerId, next);
    };
}

QCoro::Task<> ChannelPrefsNotifier::save(ChannelPrefs prefs)
{
    const Change change = [prefs](const ChannelPrefs &) -> std::optional<ChannelPrefs> { return prefs; };
    const Push push = mirror();
    co_await mutate(change, push, From::Nothing);
}

QCoro::Task<> ChannelPrefsNotifier::replace(ChannelPrefs prefs)
{
    return save(std::move(prefs));
}

QCoro::Task<> ChannelPrefsNotifier::reset()
{
    return save(ChannelPrefs{});
}

QCoro::Task<> ChannelPrefsNotifier::markSetupCompleted()
{
    const Change change = [](const ChannelPrefs &prefs) -> std::optional<ChannelPrefs> {
        if (prefs.setupCompleted)
            return std::nullopt;
        return prefs.copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    };
    const Push push = mirror();
    co_await mutate(change, push);
}

const AsyncNotifierProviderFamily<ChannelPrefsNotifier, QString> channelPrefsProvider(
    {.name = "channelPrefsProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ChannelPrefsNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, ChannelPrefsNotifier);

}  // namespace velmora
