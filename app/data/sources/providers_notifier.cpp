#include "data/sources/providers_notifier.h"

#include "data/sources/providers_cloud.h"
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

SourceList ProvidersNotifier::mergeCloud(const SourceList &local, const QList<IptvProvider> &cloud)
{
    SourceList merged = local;
    for (const IptvProvider &c : cloud) {
        auto record = std::make_shared<const IptvProvider>(c);
        auto it = std::find_if(merged.begin(), merged.end(), [&](const auto &s) { return s->id == c.id; });
        if (it != merged.end())
            *it = record;
        else
            merged.append(record);
    }
    return merged;
}

QCoro::Task<SourceList> ProvidersNotifier::build(Ref ref)
{
    m_store = co_await ref.watchAsync(providerStoreProvider);
    m_sync = co_await ref.watchAsync(syncRepoProvider);
    auto store = m_store;
    auto sync = m_sync;

    SourceList list = co_await store->load();
    if (sync->isSignedIn()) {
        try {
            const QList<IptvProvider> cloud = co_await sync->area<ProvidersCloud>().pull();
            list = mergeCloud(list, cloud);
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
    co_return result;
}

QCoro::Task<> ProvidersNotifier::persist(SourceList list)
{
    auto store = m_store;
    co_await store->save(std::move(list));
}

QCoro::Task<> ProvidersNotifier::add(IptvProvider provider)
{
    const Change change = [provider](SourceList list) -> std::optional<SourceList> {
        list.append(std::make_shared<const IptvProvider>(provider));
        return list;
    };
    const Push mirror = [this, provider](const SourceList &) -> std::optional<QCoro::Task<>> {
        if (provider.shared)
            return std::nullopt;
        return m_sync->area<ProvidersCloud>().upsert(provider);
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
        return m_sync->area<ProvidersCloud>().remove(id);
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
        return m_sync->area<ProvidersCloud>().upsert(provider);
    };
    co_await mutate(change, mirror);
}

const AsyncNotifierProvider<ProvidersNotifier> providersProvider({.name = "providersProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ProvidersNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, ProvidersNotifier);

}  // namespace velmora
