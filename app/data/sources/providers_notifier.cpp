#include "data/sources/providers_notifier.h"

#include "data/account/sync/known_cloud.h"
#include "data/account/sync/store_outbox.h"
#include "data/sources/playlist_address.h"
#include "data/sources/providers_cloud.h"
#include "data/sources/source_folds.h"
#include "data/store/pref_keys.h"
#include "platform/state/instantiate.h"

#include <QScopeGuard>

#include <algorithm>
#include <limits>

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

SourceList ProvidersNotifier::deduplicate(const SourceList &sources, const FoldOrder &order)
{
    // Lower ranks are kept; of two of one rank, the first listed.
    const auto rank = [&order](const IptvProvider &source) -> std::pair<int, qsizetype> {
        constexpr qsizetype last = std::numeric_limits<qsizetype>::max();
        if (source.shared)
            return {0, 0};
        if (order.accountPlaces)
            return {1, order.accountPlaces->value(source.id, last)};
        return {1, order.known && order.known->contains(source.id) ? 0 : last};
    };
    SourceList slots;
    QHash<QString, qsizetype> slotOfKey;
    for (const auto &source : sources) {
        const QString key = deduplicationKey(*source);
        auto it = slotOfKey.find(key);
        if (it == slotOfKey.end()) {
            slotOfKey.insert(key, slots.size());
            slots.append(source);
        } else if (rank(*source) < rank(*slots[*it])) {
            slots[*it] = source;
        }
    }
    return slots;
}

bool ProvidersNotifier::foldLeavesTheAccount(const IptvProvider &folded, const FoldOrder &order)
{
    if (!ProvidersCloud::travels(folded))
        return false;
    return order.accountPlaces || !order.known || !order.known->contains(folded.id);
}

ProvidersNotifier::FoldOrder ProvidersNotifier::knownOrder() const
{
    FoldOrder order;
    order.accountPlaces = m_accountPlaces;
    if (m_prefs && m_sync)
        order.known = readKnownCloud(*m_prefs, prefkeys::providersInCloud.text(), kKnownIdsField, m_sync->owner());
    return order;
}

SourceList ProvidersNotifier::mergeCloud(const SourceList &local, const QList<IptvProvider> &cloud,
                                         const std::optional<QSet<QString>> &known, const QList<OutboxEntry> &pending,
                                         QStringList *mended, const QSet<QString> &foldedHere)
{
    QSet<QString> waiting;
    for (const OutboxEntry &entry : pending)
        waiting.insert(entry.itemId);
    // Of two records of one id, the later one counts.
    QHash<QString, qsizetype> inCloud;
    for (qsizetype i = 0; i < cloud.size(); ++i)
        if (!waiting.contains(cloud[i].id))
            inCloud.insert(cloud[i].id, i);
    const auto knownBefore = [&known](const QString &id) { return known && known->contains(id); };

    SourceList merged;
    QSet<QString> seen;
    for (const auto &source : local) {
        seen.insert(source->id);
        const auto found = inCloud.constFind(source->id);
        if (found == inCloud.cend()) {
            // Gone from the account since this device last saw it there, and not changed here since.
            if (!source->shared && !waiting.contains(source->id) && knownBefore(source->id))
                continue;
            merged.append(source);
            continue;
        }
        IptvProvider taken = cloud[*found];
        if (keepLocalSecrets(taken, *source) && mended)
            mended->append(taken.id);
        merged.append(std::make_shared<const IptvProvider>(std::move(taken)));
    }
    for (const IptvProvider &first : cloud) {
        if (seen.contains(first.id) || !inCloud.contains(first.id))
            continue;
        seen.insert(first.id);
        const IptvProvider &c = cloud[inCloud.value(first.id)];
        // Removed here since the last merge: the removal stands. A copy folded here was no removal.
        if (!c.shared && knownBefore(c.id) && !foldedHere.contains(c.id))
            continue;
        merged.append(std::make_shared<const IptvProvider>(c));
    }
    return merged;
}

void ProvidersNotifier::confirmed(const OutboxEntry &entry)
{
    if (m_pulls > 0)
        m_confirmedDuringPulls.append(entry);
    if (m_prefs && m_sync)
        recordConfirmed(*m_prefs, prefkeys::providersInCloud.text(), kKnownIdsField, m_sync->owner(), entry);
}

QCoro::Task<SourceList> ProvidersNotifier::mergeWithCloud(SourceList local, std::shared_ptr<SyncRepo> sync,
                                                          QStringList &mended, FoldOrder &order)
{
    auto self = keepAlive();
    auto prefs = m_prefs;
    const QString knownKey = prefkeys::providersInCloud.text();
    const QString owner = sync->owner();
    const std::optional<QSet<QString>> known = readKnownCloud(*prefs, knownKey, kKnownIdsField, owner);
    order.known = known;
    const SourceFolds folds = readSourceFolds(*prefs);
    const QList<QString> foldedIds = folds.into.keys();
    const QSet<QString> foldedHere(foldedIds.cbegin(), foldedIds.cend());
    // The pull may or may not hold the changes waiting as it starts: they count as waiting either way.
    const QList<OutboxEntry> waitingBefore = m_outbox->entries();
    const qsizetype confirmedFrom = m_confirmedDuringPulls.size();
    ++m_pulls;
    const auto pullEnds = qScopeGuard([this] {
        if (--m_pulls == 0)
            m_confirmedDuringPulls.clear();
    });
    QList<IptvProvider> cloud;
    try {
        cloud = co_await sync->area<ProvidersCloud>().pull();
    } catch (...) {
        co_return local;  // the cloud copy is optional; the local list stands
    }
    QSet<QString> pulledOwn;
    for (const IptvProvider &source : std::as_const(cloud))
        if (!source.shared)
            pulledOwn.insert(source.id);
    const QList<OutboxEntry> waiting = waitingBefore + m_outbox->entries();
    const bool dropsLocal = known && std::any_of(local.cbegin(), local.cend(), [&](const auto &source) {
        return !source->shared && known->contains(source->id) && !pulledOwn.contains(source->id);
    });
    if (dropsLocal) {
        // A token the server no longer takes reads as an account without sources.
        try {
            co_await sync->confirmSignIn(true);
        } catch (...) {
            co_return local;
        }
    }
    SourceList merged = mergeCloud(local, cloud, known, waiting, &mended, foldedHere);
    QHash<QString, qsizetype> places;
    for (const IptvProvider &source : std::as_const(cloud))
        if (!source.shared && !places.contains(source.id))
            places.insert(source.id, places.size());
    order.accountPlaces = places;
    m_accountPlaces = places;
    QSet<QString> nowKnown = pulledOwn;
    for (qsizetype i = confirmedFrom; i < m_confirmedDuringPulls.size(); ++i)
        applyConfirmed(nowKnown, m_confirmedDuringPulls[i]);
    writeKnownCloud(*prefs, knownKey, kKnownIdsField, owner, nowKnown);
    co_return merged;
}

QCoro::Task<SourceList> ProvidersNotifier::build(Ref ref)
{
    m_store = co_await ref.watchAsync(providerStoreProvider);
    m_sync = co_await ref.watchAsync(syncRepoProvider);
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    auto store = m_store;
    auto sync = m_sync;
    std::weak_ptr<AsyncNotifier<SourceList>> weak = weak_from_this();
    bindStoreOutbox(ref, m_outbox,
                    {.prefs = m_prefs,
                     .repo = sync,
                     .key = prefkeys::providersOutbox.text(),
                     .idField = kOutboxIdField,
                     .what = QStringLiteral("sources"),
                     .confirmed =
                         [weak](const OutboxEntry &entry) {
                             if (auto self = weak.lock())
                                 static_cast<ProvidersNotifier &>(*self).confirmed(entry);
                         }},
                    [store](SyncRepo &repo, OutboxEntry entry) { return sendSource(store, repo, std::move(entry)); });

    const SourceList local = co_await store->load();
    SourceList list = local;
    // Sources whose copy in the account lost a secret this device still holds: that copy is mended.
    QStringList mended;
    FoldOrder order;
    if (sync->isSignedIn())
        list = co_await mergeWithCloud(std::move(list), sync, mended, order);
    else if (travellingSync(sync))
        order.known = readKnownCloud(*m_prefs, prefkeys::providersInCloud.text(), kKnownIdsField, sync->owner());
    const SourceList result = deduplicate(list, order);

    // A copy that left here, by this fold or by another device's, moves to the copy of its key kept.
    QHash<QString, QString> keptOfKey;
    QStringList kept;
    for (const auto &source : result) {
        keptOfKey.insert(deduplicationKey(*source), source->id);
        kept << source->id;
    }
    QList<QPair<QString, QString>> folds;
    QSet<QString> foldedIds;
    const auto foldAway = [&](const IptvProviderPtr &source) {
        const QString into = keptOfKey.value(deduplicationKey(*source));
        if (kept.contains(source->id) || into.isEmpty() || foldedIds.contains(source->id))
            return false;
        foldedIds.insert(source->id);
        folds.append({source->id, into});
        return true;
    };
    // A copy of the merged list may still be the account's (see foldLeavesTheAccount); one only the local
    // list held left it with another device's fold.
    SourceList leaving;
    for (const auto &source : list)
        if (foldAway(source))
            leaving.append(source);
    for (const auto &source : local)
        foldAway(source);
    // Stored before the list, so a kill in between leaves the fold to be made again, never a copy gone
    // with what pointed at it.
    const bool folded = recordSourceFolds(*m_prefs, folds, kept);
    co_await store->save(result);
    if (folded) {
        m_prefs->sync();
        ref.invalidate(sourceFoldsProvider);
    }
    for (const auto &source : std::as_const(leaving))
        if (foldLeavesTheAccount(*source, order))
            post(OutboxEntry::Op::Remove, source->id);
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

QCoro::Task<> ProvidersNotifier::fold(QString from, QString into)
{
    auto self = keepAlive();
    const FoldOrder order = knownOrder();
    std::optional<IptvProvider> gone;
    const Change change = [this, from, into, &order, &gone](SourceList list) -> std::optional<SourceList> {
        const auto find = [&list](const QString &id) -> IptvProviderPtr {
            auto it = std::find_if(list.cbegin(), list.cend(), [&](const auto &s) { return s->id == id; });
            return it == list.cend() ? nullptr : *it;
        };
        const IptvProviderPtr keep = find(into);
        const IptvProviderPtr other = find(from);
        if (!keep || !other || from == into)
            return std::nullopt;
        // The copy every device keeps: the same rule as the build's, into first when nothing tells.
        const SourceList winner = deduplicate({keep, other}, order);
        const IptvProviderPtr stays = winner.size() == 1 ? winner.first() : keep;
        const IptvProviderPtr leaves = stays == keep ? other : keep;
        list.removeIf([&](const auto &s) { return s->id == leaves->id; });
        QStringList live;
        for (const auto &s : list)
            live << s->id;
        recordSourceFolds(*m_prefs, {{leaves->id, stays->id}}, live);
        gone = *leaves;
        return list;
    };
    const Push mirror = [this, &order, &gone](const SourceList &) -> std::optional<QCoro::Task<>> {
        if (gone && foldLeavesTheAccount(*gone, order))
            post(OutboxEntry::Op::Remove, gone->id);
        return std::nullopt;
    };
    co_await mutate(change, mirror);
    if (gone && mounted())
        ref().invalidate(sourceFoldsProvider);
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
