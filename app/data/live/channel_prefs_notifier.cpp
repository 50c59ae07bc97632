#include "data/live/channel_prefs_notifier.h"

#include "data/account/sync/store_outbox.h"
#include "data/live/channel_prefs_cloud.h"
#include "platform/errors.h"
#include "platform/state/instantiate.h"

namespace velmora {

namespace {

// The filters as they stand when they go, so a change sent late never puts back an older one.
QCoro::Task<> sendPrefs(std::weak_ptr<ChannelPrefsNotifier> weak, SyncRepo &repo, OutboxEntry entry)
{
    auto notifier = weak.lock();
    if (!notifier)
        throw Exception(QStringLiteral("The line-up filters are not loaded"));
    const ChannelPrefs prefs = co_await notifier->future();
    co_await repo.area<ChannelPrefsCloud>().confirmPush(entry.itemId, prefs);
}

}  // namespace

QString ChannelPrefsNotifier::localKey(const QString &providerId)
{
    return prefkeys::channelPrefs.of(providerId);
}

QCoro::Task<ChannelPrefs> ChannelPrefsNotifier::build(Ref ref, QString providerId)
{
    m_providerId = providerId;
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::PrefsAndSync);
    const StoreDeps deps = m_deps;

    // Bound first: a change saved over unreadable filters travels too.
    std::weak_ptr<ChannelPrefsNotifier> weak = std::static_pointer_cast<ChannelPrefsNotifier>(shared_from_this());
    bindStoreOutbox(ref, m_outbox,
                    {.prefs = deps.prefs,
                     .repo = deps.sync,
                     .key = prefkeys::channelPrefsOutbox.of(providerId),
                     .idField = QStringLiteral("providerId"),
                     .what = QStringLiteral("line-up filters")},
                    [weak](SyncRepo &repo, OutboxEntry entry) { return sendPrefs(weak, repo, std::move(entry)); });
    const std::optional<QJsonDocument> stored = deps.prefs->getJson(localKey(providerId), JsonShape::Object);
    ChannelPrefs local = stored ? ChannelPrefs::fromJson(stored->object()) : ChannelPrefs{};
    if (deps.sync->isSignedIn()) {
        // The pull may or may not hold the change waiting as it starts: it counts as waiting either way.
        const bool waitingBefore = m_outbox->waiting(providerId).has_value();
        std::optional<ChannelPrefs> cloud;
        try {
            cloud = co_await deps.sync->area<ChannelPrefsCloud>().pull(providerId);
        } catch (...) {
            // The account's copy is optional; the local filters stand.
        }
        if (cloud && !waitingBefore && !m_outbox->waiting(providerId)) {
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
    return [this](const ChannelPrefs &) -> std::optional<QCoro::Task<>> {
        // Queued, not sent: the wizard's finish never waits on the server.
        if (auto sync = travellingSync(m_deps.sync))
            m_outbox->post({OutboxEntry::Op::Add, m_providerId, sync->nextStampMs()});
        return std::nullopt;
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
