#include "data/playback/playback_notifier.h"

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

}  // namespace

PlaybackPositions PlaybackNotifier::mergeCloud(PlaybackPositions local, const PlaybackPositions &cloud)
{
    for (auto it = cloud.begin(); it != cloud.end(); ++it) {
        auto mine = local.find(it.key());
        if (mine == local.end() || mine->updatedAtMs < it->updatedAtMs)
            local.insert(it.key(), *it);
    }
    return local;
}

QCoro::Task<PlaybackPositions> PlaybackNotifier::build(Ref ref)
{
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::ProfilePrefsAndSync);
    const StoreDeps deps = m_deps;
    const QString key = deps.profileEntry(prefkeys::playbackPositions);
    PlaybackPositions positions = readStored(*deps.prefs, key);
    // An episode saved without its id: it can never be resumed.
    const auto unresumable = [](PlaybackPositions::iterator it) {
        return it.key().endsWith(QLatin1String(":episode:0"));
    };
    if (positions.removeIf(unresumable) > 0)
        writeStored(*deps.prefs, key, positions);
    if (auto cloud = deps.profileCloud()) {
        try {
            const PlaybackPositions pulled = co_await cloud->area<PlaybackCloud>().pull();
            positions = mergeCloud(std::move(positions), pulled);
            writeStored(*deps.prefs, key, positions);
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

QCoro::Task<> PlaybackNotifier::save(QString key, PlaybackPosition position)
{
    const Change change = [key, position](PlaybackPositions positions) -> std::optional<PlaybackPositions> {
        positions.insert(key, position);
        return positions;
    };
    const Push mirror = [this, key, position](const PlaybackPositions &) -> std::optional<QCoro::Task<>> {
        if (auto sync = m_deps.profileSync())
            return sync->area<PlaybackCloud>().push(key, position);
        return std::nullopt;
    };
    co_await mutate(change, mirror);
}

QCoro::Task<> PlaybackNotifier::clear(QString key)
{
    const Change change = [key](PlaybackPositions positions) -> std::optional<PlaybackPositions> {
        if (!positions.remove(key))
            return std::nullopt;
        return positions;
    };
    const Push mirror = [this, key](const PlaybackPositions &) -> std::optional<QCoro::Task<>> {
        if (auto sync = m_deps.profileSync())
            return sync->area<PlaybackCloud>().remove(key);
        return std::nullopt;
    };
    co_await mutate(change, mirror);
}

const AsyncNotifierProvider<PlaybackNotifier> playbackProvider({.name = "playbackProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, PlaybackNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, PlaybackNotifier);

}  // namespace velmora
