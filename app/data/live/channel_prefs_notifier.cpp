#include "data/live/channel_prefs_notifier.h"

#include "data/account/sync/store_outbox.h"
#include "data/live/channel_prefs_cloud.h"
#include "platform/errors.h"
#include "platform/state/instantiate.h"

namespace velmora {

namespace {

const QString kLineUpBaseOwner = QStringLiteral("owner");
const QString kLineUpBasePrefs = QStringLiteral("prefs");

}  // namespace

std::optional<ChannelPrefs> ChannelPrefsNotifier::base(const QString &owner) const
{
    const QJsonObject stored = m_deps.prefs->getObjectOrEmpty(prefkeys::channelPrefsInCloud.of(m_providerId));
    if (owner.isEmpty() || stored.value(kLineUpBaseOwner).toString() != owner || !stored.value(kLineUpBasePrefs).isObject())
        return std::nullopt;
    try {
        return ChannelPrefs::fromJson(stored.value(kLineUpBasePrefs).toObject());
    } catch (...) {
        return std::nullopt;
    }
}

void ChannelPrefsNotifier::keepBase(const QString &owner, const ChannelPrefs &prefs)
{
    if (owner.isEmpty())
        return;
    static const JsonOrder order{kLineUpBaseOwner, {kLineUpBasePrefs, ChannelPrefs::jsonOrder()}};
    m_deps.prefs->setJson(prefkeys::channelPrefsInCloud.of(m_providerId),
                          QJsonObject{{kLineUpBaseOwner, owner}, {kLineUpBasePrefs, prefs.toJson()}}, order);
}

// The filters as they stand when they go, so a change sent late never puts back an older one, laid over
// the account's copy as it is now: what another device changed there since this one last saw it stays.
QCoro::Task<> ChannelPrefsNotifier::send(std::weak_ptr<ChannelPrefsNotifier> weak, SyncRepo &repo, OutboxEntry entry)
{
    auto notifier = weak.lock();
    if (!notifier)
        throw Exception(QStringLiteral("The line-up filters are not loaded"));
    const ChannelPrefs prefs = co_await notifier->future();
    ChannelPrefsCloud &cloud = repo.area<ChannelPrefsCloud>();
    const QString owner = repo.owner();
    const ChannelPrefs sent = co_await cloud.confirmLayOver(entry.itemId, prefs, notifier->base(owner));
    notifier->keepBase(owner, sent);
    if (sent == prefs)
        co_return;
    // What came from the account joins this device's, and a change made here meanwhile stays on top.
    const Change take = [sent, prefs](const ChannelPrefs &current) -> std::optional<ChannelPrefs> {
        const ChannelPrefs next = current.rebasedOnto(sent, prefs);
        return next == current ? std::nullopt : std::optional(next);
    };
    co_await notifier->mutate(take);
}

ChannelPrefs ChannelPrefsNotifier::absorbFolded(ChannelPrefs prefs, const SourceFolds &folds, bool &absorbed)
{
    absorbed = false;
    PrefStore &store = *m_deps.prefs;
    for (const QString &folded : folds.foldedInto(m_providerId)) {
        std::optional<QJsonDocument> stored;
        try {
            stored = store.getJson(localKey(folded), JsonShape::Object);
            if (stored)
                prefs = prefs.unitedWith(ChannelPrefs::fromJson(stored->object()));
        } catch (...) {
            continue;  // unreadable filters of a copy gone: nothing to keep of them
        }
        if (!stored)
            continue;
        // Its changes still waiting go as this source's.
        store.remove(localKey(folded));
        store.remove(prefkeys::channelPrefsOutbox.of(folded));
        store.remove(prefkeys::channelPrefsInCloud.of(folded));
        absorbed = true;
    }
    QSet<QString> hidden;
    for (const QString &id : std::as_const(prefs.hiddenChannels))
        hidden.insert(folds.itemId(id));
    absorbed = absorbed || hidden != prefs.hiddenChannels;
    prefs.hiddenChannels = hidden;
    return prefs;
}

QString ChannelPrefsNotifier::localKey(const QString &providerId)
{
    return prefkeys::channelPrefs.of(providerId);
}

QCoro::Task<ChannelPrefs> ChannelPrefsNotifier::build(Ref ref, QString providerId)
{
    m_providerId = providerId;
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::PrefsAndSync);
    const SourceFolds folds = co_await ref.watchAsync(sourceFoldsProvider);
    const StoreDeps deps = m_deps;

    // Bound first: a change saved over unreadable filters travels too.
    std::weak_ptr<ChannelPrefsNotifier> weak = std::static_pointer_cast<ChannelPrefsNotifier>(shared_from_this());
    bindStoreOutbox(ref, m_outbox,
                    {.prefs = deps.prefs,
                     .repo = deps.sync,
                     .key = prefkeys::channelPrefsOutbox.of(providerId),
                     .idField = kOutboxIdField,
                     .what = QStringLiteral("line-up filters")},
                    [weak](SyncRepo &repo, OutboxEntry entry) { return send(weak, repo, std::move(entry)); });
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
            keepBase(deps.sync->owner(), *cloud);
            local = *cloud;
        }
    }
    // The choices made on copies of this source folded into it stay, here and in the account.
    bool absorbed = false;
    local = absorbFolded(std::move(local), folds, absorbed);
    if (absorbed) {
        deps.prefs->setJson(localKey(providerId), local.toJson(), ChannelPrefs::jsonOrder());
        queueSend();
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

void ChannelPrefsNotifier::queueSend()
{
    if (auto sync = travellingSync(m_deps.sync))
        m_outbox->post({OutboxEntry::Op::Add, m_providerId, sync->nextStampMs()});
}

ChannelPrefsNotifier::Push ChannelPrefsNotifier::mirror()
{
    return [this](const ChannelPrefs &) -> std::optional<QCoro::Task<>> {
        // Queued, not sent: the wizard's finish never waits on the server.
        queueSend();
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
