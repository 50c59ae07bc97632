#include "data/sources/providers_notifier.h"

#include "data/account/sync/store_outbox.h"
#include "data/sources/playlist_address.h"
#include "data/sources/providers_cloud.h"
#include "data/store/pref_keys.h"
#include "platform/state/instantiate.h"
#include "platform/store/best_effort.h"

#include <algorithm>

namespace velmora {

namespace {

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// A shared source is the account's to change: the first entry of the id decides.
bool firstIsShared(const SourceList &list, const QString &id)
{
    auto first = std::find_if(list.begin(), list.end(), [&](const auto &s) { return s->id == id; });
    return first != list.end() && (*first)->shared;
}

// The source as it is stored when it goes, so a change sent late never puts back an older one; read
// from the store, so one entry it cannot read keeps no other source from the account.
QCoro::Task<> sendSource(std::shared_ptr<ProviderStore> store, SyncRepo &repo, OutboxEntry entry)
{
    ProvidersCloud &cloud = repo.area<ProvidersCloud>();
    if (entry.op == OutboxEntry::Op::Remove) {
        co_await cloud.confirmRemove(entry.itemId);
        co_return;
    }
    const SourceList sources = co_await store->loadReadable();
    auto source = std::find_if(sources.begin(), sources.end(), [&](const auto &s) { return s->id == entry.itemId; });
    if (source != sources.end())
        co_await cloud.confirmUpsert(**source);
}

// A copy from the account that lost a secret (an older version wrote a masked address, or no password)
// takes this device's: whether it did.
bool keepLocalSecrets(IptvProvider &fromCloud, const IptvProvider &here)
{
    bool kept = false;
    if (playlistAddressMasked(fromCloud) && here.m3uUrl && completesPlaylistAddress(*fromCloud.m3uUrl, *here.m3uUrl)) {
        fromCloud.m3uUrl = here.m3uUrl;
        kept = true;
    }
    if (fromCloud.kind == ProviderKind::xtream && !fromCloud.password && here.password
        && fromCloud.server == here.server && fromCloud.username == here.username) {
        fromCloud.password = here.password;
        kept = true;
    }
    return kept;
}

}  // namespace

QString ProvidersNotifier::deduplicationKey(const IptvProvider &p)
{
    const QString server = withoutTrailingSlashes(p.server.value_or(QString()).trimmed()).toLower();
    const QString user = p.username.value_or(QString()).trimmed().toLower();
    const QString m3u = withoutTrailingSlashes(p.m3uUrl.value_or(QString()).trimmed());
    return providerKindName(p.kind) + QLatin1Char('|') + server + QLatin1Char('|') + user + QLatin1Char('|') + m3u;
}

SourceList ProvidersNotifier::deduplicate(const SourceList &sources)
{
    SourceList slots;
    QHash<QString, qsizetype> slotOfKey;
    for (const auto &source : sources) {
        const QString key = deduplicationKey(*source);
        auto it = slotOfKey.find(key);
        if (it == slotOfKey.end()) {
            slotOfKey.insert(key, slots.size());
            slots.append(source);
        } else if (source->shared && !slots[*it]->shared) {
            slots[*it] = source;
        }
    }
    return slots;
}

SourceList ProvidersNotifier::mergeCloud(const SourceList &local, const QList<IptvProvider> &cloud, QStringList *mended)
{
    SourceList merged = local;
    for (const IptvProvider &c : cloud) {
        auto it = std::find_if(merged.begin(), merged.end(), [&](const auto &s) { return s->id == c.id; });
        if (it == merged.end()) {
            merged.append(std::make_shared<const IptvProvider>(c));
            continue;
        }
        IptvProvider taken = c;
        if (keepLocalSecrets(taken, **it) && mended)
            mended->append(c.id);
        *it = std::make_shared<const IptvProvider>(std::move(taken));
    }
    return merged;
}

QCoro::Task<SourceList> ProvidersNotifier::build(Ref ref)
{
    m_store = co_await ref.watchAsync(providerStoreProvider);
    m_sync = co_await ref.watchAsync(syncRepoProvider);
    auto prefs = co_await ref.watchAsync(sharedPrefsProvider);
    auto store = m_store;
    auto sync = m_sync;
    bindStoreOutbox(ref, m_outbox,
                    {.prefs = std::move(prefs),
                     .repo = sync,
                     .key = prefkeys::providersOutbox.text(),
                     .idField = kOutboxIdField,
                     .what = QStringLiteral("sources")},
                    [store](SyncRepo &repo, OutboxEntry entry) { return sendSource(store, repo, std::move(entry)); });

    SourceList list = co_await store->load();
    // Sources whose copy in the account lost a secret this device still holds: that copy is mended.
    QStringList mended;
    if (sync->isSignedIn()) {
        try {
            // The pull may or may not hold the changes waiting as it starts: they count as waiting either way.
            const QList<OutboxEntry> waitingBefore = m_outbox->entries();
            QList<IptvProvider> cloud = co_await sync->area<ProvidersCloud>().pull();
            QSet<QString> waiting;
            for (const OutboxEntry &entry : waitingBefore + m_outbox->entries())
                waiting.insert(entry.itemId);
            cloud.removeIf([&](const IptvProvider &source) { return waiting.contains(source.id); });
            list = mergeCloud(list, cloud, &mended);
        } catch (...) {
            // The cloud copy is optional; the local list stands.
        }
    }
    const SourceList result = deduplicate(list);
    if (result.size() < list.size()) {
        QStringList kept;
        for (const auto &s : result)
            kept << s->id;
        for (const auto &s : list)
            if (!kept.contains(s->id))
                co_await bestEffort(sync->area<ProvidersCloud>().remove(s->id));
    }
    co_await store->save(result);
    for (const QString &id : std::as_const(mended))
        post(OutboxEntry::Op::Add, id);
    co_return result;
}

QCoro::Task<> ProvidersNotifier::persist(SourceList list)
{
    auto store = m_store;
    co_await store->save(std::move(list));
}

void ProvidersNotifier::post(OutboxEntry::Op op, const QString &id)
{
    if (auto sync = travellingSync(m_sync))
        m_outbox->post({op, id, sync->nextStampMs()});
}

QCoro::Task<> ProvidersNotifier::add(IptvProvider provider)
{
    const Change change = [provider](SourceList list) -> std::optional<SourceList> {
        list.append(std::make_shared<const IptvProvider>(provider));
        return list;
    };
    const Push mirror = [this, provider](const SourceList &) -> std::optional<QCoro::Task<>> {
        // Queued, not sent: adding a source never waits on the server.
        if (ProvidersCloud::travels(provider))
            post(OutboxEntry::Op::Add, provider.id);
        return std::nullopt;
    };
    co_await mutate(change, mirror);
}

QCoro::Task<> ProvidersNotifier::remove(QString id)
{
    const Change change = [id](SourceList list) -> std::optional<SourceList> {
        if (firstIsShared(list, id))
            return std::nullopt;
        list.removeIf([&](const auto &s) { return s->id == id; });
        return list;
    };
    const Push mirror = [this, id](const SourceList &) -> std::optional<QCoro::Task<>> {
        post(OutboxEntry::Op::Remove, id);
        return std::nullopt;
    };
    co_await mutate(change, mirror);
}

QCoro::Task<> ProvidersNotifier::updateProvider(IptvProvider provider)
{
    const Change change = [provider](SourceList list) -> std::optional<SourceList> {
        if (firstIsShared(list, provider.id))
            return std::nullopt;
        auto record = std::make_shared<const IptvProvider>(provider);
        for (auto &s : list)
            if (s->id == provider.id)
                s = record;
        return list;
    };
    const Push mirror = [this, provider](const SourceList &) -> std::optional<QCoro::Task<>> {
        if (ProvidersCloud::travels(provider))
            post(OutboxEntry::Op::Add, provider.id);
        return std::nullopt;
    };
    co_await mutate(change, mirror);
}

const AsyncNotifierProvider<ProvidersNotifier> providersProvider({.name = "providersProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ProvidersNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, ProvidersNotifier);

}  // namespace velmora
