#include "data/favorites/favorites_notifier.h"

#include "data/account/sync/known_cloud.h"
#include "data/favorites/channel_outbox.h"
#include "data/favorites/cloud_merge.h"
#include "data/favorites/favorites_cloud.h"
#include "data/profiles/profile_entries.h"
#include "platform/state/instantiate.h"
#include "platform/state/run_detached.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include <algorithm>

namespace velmora {

namespace {

const QString kKnownChannelIds = QStringLiteral("channelIds");

// Whether the account's copy lacks a favourite it had when this device last looked.
bool dropsLocal(const QStringList &local, const QSet<QString> &pulled, const std::optional<QSet<QString>> &known)
{
    if (!known)
        return false;
    return std::any_of(local.cbegin(), local.cend(),
                       [&](const QString &id) { return known->contains(id) && !pulled.contains(id); });
}

QCoro::Task<> sendFavoriteChange(SyncRepo &repo, OutboxEntry entry)
{
    FavoritesCloud &cloud = repo.area<FavoritesCloud>();
    if (entry.op == OutboxEntry::Op::Add)
        return cloud.confirmAdd(entry.itemId);
    return cloud.confirmRemove(entry.itemId);
}

}  // namespace

QCoro::Task<QStringList> FavoritesNotifier::build(Ref ref)
{
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::ProfilePrefsAndSync);
    m_folds = co_await ref.watchAsync(sourceFoldsProvider);
    const StoreDeps deps = m_deps;
    const QString key = deps.profileEntry(prefkeys::favorites);
    QStringList ids = readStoredIdList(*deps.prefs, key);
    ids.removeDuplicates();
    const quint64 epoch = ++m_epoch;
    std::weak_ptr<AsyncNotifier<QStringList>> weak = weak_from_this();
    bindChannelOutbox(ref, deps, m_outbox, prefkeys::favoritesOutbox, QStringLiteral("favourites"), sendFavoriteChange,
                      [weak](const OutboxEntry &entry) {
                          if (auto self = weak.lock())
                              static_cast<FavoritesNotifier &>(*self).confirmed(entry);
                      });
    QList<MovedId> moved;
    ids = foldItemIds(ids, m_folds, &moved);
    if (!moved.isEmpty()) {
        writeStoredIdList(*deps.prefs, key, ids);
        queueMoves(moved);
    }
    mergeAfterBuild(deps, [weak, epoch](std::shared_ptr<SyncRepo> cloud) {
        if (auto self = weak.lock())
            runDetached(static_cast<FavoritesNotifier &>(*self).mergeCloud(epoch, std::move(cloud)), {});
    });
    co_return ids;
}

void FavoritesNotifier::confirmed(const OutboxEntry &entry)
{
    if (m_pulling)
        m_confirmedDuringPull.append(entry);
    const StoreDeps &deps = m_deps;
    if (!deps.prefs || !deps.sync)
        return;
    recordConfirmed(*deps.prefs, deps.profileKey(prefkeys::favoritesInCloud), kKnownChannelIds, deps.sync->owner(),
                    entry);
}

QCoro::Task<> FavoritesNotifier::mergeCloud(quint64 epoch, std::shared_ptr<SyncRepo> cloud)
{
    auto self = keepAlive();
    const StoreDeps deps = m_deps;
    const QString knownKey = deps.profileKey(prefkeys::favoritesInCloud);
    const QString owner = cloud->owner();
    // The pull may or may not hold the changes waiting as it starts: they count as waiting either way.
    const std::optional<QSet<QString>> known = readKnownCloud(*deps.prefs, knownKey, kKnownChannelIds, owner);
    const QList<OutboxEntry> waitingBefore = m_outbox->entries();
    m_confirmedDuringPull.clear();
    m_pulling = true;
    const auto pullEnds = qScopeGuard([this] { m_pulling = false; });
    QSet<QString> pulled;
    QStringList local;
    try {
        pulled = co_await cloud->area<FavoritesCloud>().pull();
        local = co_await future();
    } catch (...) {
        co_return;  // the local set stands
    }
    if (epoch != m_epoch)
        co_return;
    if (dropsLocal(local, pulled, known)) {
        // A token the server no longer takes reads as an account without favourites.
        try {
            co_await cloud->confirmSignIn(true);
        } catch (...) {
            co_return;
        }
        if (epoch != m_epoch)
            co_return;
    }
    const ChannelMerge merge = [pulled, known, waitingBefore](const QStringList &current,
                                                              const QList<OutboxEntry> &now) {
        return mergeFavorites(current, pulled, known, waitingBefore + now);
    };
    const PreparedMerge prepared =
        co_await prepareMerge("favorites merge", local.size() + pulled.size(), local, m_outbox, merge);
    // A favourite of a copy folded away, from the account or another device, moves to the copy kept.
    QList<MovedId> moved;
    const Change change = [&](QStringList current) -> std::optional<QStringList> {
        if (epoch != m_epoch)
            return std::nullopt;
        return foldItemIds(settleMerge(prepared, current, *m_outbox, merge), m_folds, &moved);
    };
    const Push queue = [&](const QStringList &) -> std::optional<QCoro::Task<>> {
        queueMoves(moved);
        return std::nullopt;
    };
    if (!co_await mutate(change, queue))
        co_return;
    QSet<QString> nowKnown = pulled;
    for (const OutboxEntry &entry : std::as_const(m_confirmedDuringPull))
        applyConfirmed(nowKnown, entry);
    writeKnownCloud(*deps.prefs, knownKey, kKnownChannelIds, owner, nowKnown);
}

void FavoritesNotifier::queueMoves(const QList<MovedId> &moved)
{
    auto sync = travellingSync(m_deps);
    if (!sync)
        return;
    // The kept copy's favourite first, so the account never lacks the channel in between.
    for (const auto &[from, to] : moved) {
        m_outbox->post({OutboxEntry::Op::Add, to, sync->nextStampMs()});
        m_outbox->post({OutboxEntry::Op::Remove, from, sync->nextStampMs()});
    }
}

QCoro::Task<> FavoritesNotifier::persist(QStringList ids)
{
    writeStoredIdList(*m_deps.prefs, m_deps.profileKey(prefkeys::favorites), ids);
    co_return;
}

QCoro::Task<> FavoritesNotifier::toggle(QString channelId)
{
    const Change change = [channelId](QStringList ids) -> std::optional<QStringList> {
        if (!ids.removeAll(channelId))
            ids.append(channelId);
        return ids;
    };
    const Push queue = [this, channelId](const QStringList &ids) -> std::optional<QCoro::Task<>> {
        // Queued, not sent: nothing here waits on the server.
        if (auto sync = travellingSync(m_deps)) {
            const auto op = ids.contains(channelId) ? OutboxEntry::Op::Add : OutboxEntry::Op::Remove;
            m_outbox->post({op, channelId, sync->nextStampMs()});
        }
        return std::nullopt;
    };
    co_await mutate(change, queue);
}

const AsyncNotifierProvider<FavoritesNotifier> favoritesProvider({.name = "favoritesProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, FavoritesNotifier::State);  // also RecentsNotifier's
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, FavoritesNotifier);

}  // namespace velmora
