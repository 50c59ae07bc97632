#include "data/playback/playback_notifier.h"

#include "data/account/sync/store_outbox.h"
#include "data/playback/playback_cloud.h"
#include "platform/errors.h"
#include "platform/state/instantiate.h"

namespace velmora {

namespace {

PlaybackPositions readStored(const PrefStore &prefs, const QString &key)
{
    const std::optional<QJsonDocument> doc = prefs.getJson(key, JsonShape::Object);
    if (!doc)
        return {};
    PlaybackPositions positions;
    const QJsonObject object = doc->object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject())
            throw ProgrammingError(QStringLiteral("A stored resume position is not an object"));
        positions.insert(it.key(), PlaybackPosition::fromJson(it.value().toObject()));
    }
    return positions;
}

void writeStored(PrefStore &prefs, const QString &key, const PlaybackPositions &positions)
{
    QJsonObject object;
    for (auto it = positions.begin(); it != positions.end(); ++it)
        object.insert(it.key(), it.value().toJson());
    prefs.setJson(key, object, JsonOrder::each(PlaybackPosition::jsonOrder()));
}

// The position as it stands when it goes, so a change sent late never puts back an older one.
QCoro::Task<> sendPosition(std::weak_ptr<PlaybackNotifier> weak, SyncRepo &repo, OutboxEntry entry)
{
    PlaybackCloud &cloud = repo.area<PlaybackCloud>();
    if (entry.op == OutboxEntry::Op::Remove) {
        co_await cloud.confirmRemove(entry.itemId);
        co_return;
    }
    auto notifier = weak.lock();
    if (!notifier)
        throw Exception(QStringLiteral("The resume positions are not loaded"));
    const PlaybackPositions positions = co_await notifier->future();
    const auto position = positions.constFind(entry.itemId);
    if (position == positions.constEnd())
        co_return;
    if (entry.op == OutboxEntry::Op::AddIfNewer)
        co_await cloud.confirmPushUnlessNewer(entry.itemId, *position);
    else
        co_await cloud.confirmPush(entry.itemId, *position);
}

}  // namespace

PlaybackPositions PlaybackNotifier::foldPositions(const PlaybackPositions &positions, const SourceFolds &folds,
                                                  QList<MovedId> *moved)
{
    if (folds.isEmpty())
        return positions;
    PlaybackPositions result;
    bool changed = false;
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        PlaybackPosition position = *it;
        if (position.seriesKey) {
            const QString series = folds.itemId(*position.seriesKey);
            changed = changed || series != *position.seriesKey;
            position.seriesKey = series;
        }
        const QString key = folds.itemId(it.key());
        if (key != it.key()) {
            changed = true;
            if (moved)
                moved->append({it.key(), key});
        }
        // Where two copies hold the item, the later position stays.
        const auto held = result.constFind(key);
        if (held == result.cend() || held->updatedAtMs < position.updatedAtMs
            || (held->updatedAtMs == position.updatedAtMs && key == it.key()))
            result.insert(key, position);
    }
    return changed ? result : positions;
}

void PlaybackNotifier::queueMoves(const QList<MovedId> &moved)
{
    for (const auto &[from, to] : moved) {
        post(OutboxEntry::Op::Add, to);
        post(OutboxEntry::Op::Remove, from);
    }
}

PlaybackPositions PlaybackNotifier::mergeCloud(PlaybackPositions local, const PlaybackPositions &cloud,
                                               const QList<OutboxEntry> &pending)
{
    // A change made here keeps its item out of the merge until it is sent; an upload of what was kept
    // before signing in merges as the rest, the newer copy winning.
    QSet<QString> waiting;
    for (const OutboxEntry &entry : pending)
        if (entry.op != OutboxEntry::Op::AddIfNewer)
            waiting.insert(entry.itemId);
    for (auto it = cloud.begin(); it != cloud.end(); ++it) {
        if (waiting.contains(it.key()))
            continue;
        auto mine = local.find(it.key());
        if (mine == local.end() || mine->updatedAtMs < it->updatedAtMs)
            local.insert(it.key(), *it);
    }
    return local;
}

QCoro::Task<PlaybackPositions> PlaybackNotifier::build(Ref ref)
{
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::ProfilePrefsAndSync);
    const SourceFolds folds = co_await ref.watchAsync(sourceFoldsProvider);
    const StoreDeps deps = m_deps;
    const QString key = deps.profileEntry(prefkeys::playbackPositions);
    PlaybackPositions positions = readStored(*deps.prefs, key);
    // An episode saved without its id: it can never be resumed.
    const auto unresumable = [](PlaybackPositions::iterator it) {
        return it.key().endsWith(QLatin1String(":episode:0"));
    };
    bool rewrite = positions.removeIf(unresumable) > 0;
    // The positions of a copy of a source folded away move to the copy kept.
    QList<MovedId> moved;
    const PlaybackPositions folded = foldPositions(positions, folds, &moved);
    rewrite = rewrite || folded != positions;
    positions = folded;
    if (rewrite)
        writeStored(*deps.prefs, key, positions);
    std::weak_ptr<PlaybackNotifier> weak = std::static_pointer_cast<PlaybackNotifier>(shared_from_this());
    bindStoreOutbox(ref, m_outbox,
                    {.prefs = deps.prefs,
                     .repo = deps.profileSync(),
                     .key = deps.profileKey(prefkeys::playbackPositionsOutbox),
                     .idField = kOutboxIdField,
                     .what = QStringLiteral("resume positions")},
                    [weak](SyncRepo &repo, OutboxEntry entry) { return sendPosition(weak, repo, std::move(entry)); });
    queueMoves(moved);
    if (auto cloud = deps.profileCloud()) {
        try {
            // The pull may or may not hold the changes waiting as it starts: they count as waiting either way.
            const QList<OutboxEntry> waitingBefore = m_outbox->entries();
            const PlaybackPositions pulled = co_await cloud->area<PlaybackCloud>().pull();
            QList<MovedId> pulledMoves;
            positions = foldPositions(mergeCloud(std::move(positions), pulled, waitingBefore + m_outbox->entries()),
                                      folds, &pulledMoves);
            writeStored(*deps.prefs, key, positions);
            queueMoves(pulledMoves);
        } catch (...) {
            // The local positions stand.
        }
    }
    co_return positions;
}

QCoro::Task<> PlaybackNotifier::persist(PlaybackPositions positions)
{
    writeStored(*m_deps.prefs, m_deps.profileKey(prefkeys::playbackPositions), positions);
    co_return;
}

void PlaybackNotifier::post(OutboxEntry::Op op, const QString &key)
{
    if (auto sync = travellingSync(m_deps.profileSync()))
        m_outbox->post({op, key, sync->nextStampMs()});
}

QCoro::Task<> PlaybackNotifier::save(QString key, PlaybackPosition position, std::optional<QString> forProfile)
{
    // The profile is read as the change applies: the store may have been built for another one since.
    const Change change = [this, key, position,
                           forProfile](PlaybackPositions positions) -> std::optional<PlaybackPositions> {
        if (!m_deps.serves(forProfile))
            return std::nullopt;
        positions.insert(key, position);
        return positions;
    };
    const Push mirror = [this, key](const PlaybackPositions &) -> std::optional<QCoro::Task<>> {
        // Queued, not sent: the ten-second saves never wait on the server.
        post(OutboxEntry::Op::Add, key);
        return std::nullopt;
    };
    co_await mutate(change, mirror);
}

QCoro::Task<> PlaybackNotifier::clear(QString key, std::optional<QString> forProfile)
{
    const Change change = [this, key, forProfile](PlaybackPositions positions) -> std::optional<PlaybackPositions> {
        if (!m_deps.serves(forProfile) || !positions.remove(key))
            return std::nullopt;
        return positions;
    };
    const Push mirror = [this, key](const PlaybackPositions &) -> std::optional<QCoro::Task<>> {
        post(OutboxEntry::Op::Remove, key);
        return std::nullopt;
    };
    co_await mutate(change, mirror);
}

const AsyncNotifierProvider<PlaybackNotifier> playbackProvider({.name = "playbackProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, PlaybackNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, PlaybackNotifier);

}  // namespace velmora
