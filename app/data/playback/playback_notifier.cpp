#include "data/playback/playback_notifier.h"

#include "platform/store/best_effort.h"
#include "data/profiles/profile_entries.h"
#include "data/profiles/profiles_notifier.h"
#include "platform/errors.h"
#include "platform/json_values.h"

#include <QJsonDocument>

namespace velmora {

namespace {

const QString kPrefix = QStringLiteral("playback_positions");

PlaybackPositions readStored(const PrefStore &prefs, const QString &key)
{
    const QString text = prefs.getString(key).value_or(QString());
    if (text.isEmpty())
        return {};
    const QJsonDocument doc = parseJson(text.toUtf8(), key);
    if (!doc.isObject())
        throw ProgrammingError(QStringLiteral("The stored \"%1\" is not an object").arg(key));
    PlaybackPositions positions;
    const QJsonObject object = doc.object();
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
    prefs.setString(key, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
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
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    m_sync = co_await ref.watchAsync(syncRepoProvider);
    m_profileId = ref.watch(currentProfileIdProvider);
    auto prefs = m_prefs;
    auto sync = m_sync;
    const QString profileId = m_profileId;
    const QString key = profileEntryKey(kPrefix, profileId);

    moveLegacyEntry(*prefs, kPrefix, profileId);
    PlaybackPositions positions = readStored(*prefs, key);
    // An episode saved without its id: it can never be resumed.
    bool removed = false;
    for (auto it = positions.begin(); it != positions.end();) {
        if (it.key().endsWith(QLatin1String(":episode:0"))) {
            it = positions.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        writeStored(*prefs, key, positions);
    if (isSyncedProfile(profileId) && sync->isSignedIn()) {
        try {
            const PlaybackPositions cloud = co_await sync->pullPlayback();
            positions = mergeCloud(std::move(positions), cloud);
            writeStored(*prefs, key, positions);
        } catch (...) {
            // The local positions stand.
        }
    }
    co_return positions;
}

QCoro::Task<> PlaybackNotifier::save(QString key, PlaybackPosition position)
{
    auto self = keepAlive();
    auto turn = co_await m_mutations.acquire();
    PlaybackPositions positions = co_await future();
    positions.insert(key, position);
    writeStored(*m_prefs, profileEntryKey(kPrefix, m_profileId), positions);
    setData(positions);
    if (isSyncedProfile(m_profileId)) {
        auto sync = m_sync;
        co_await bestEffort(sync->pushPlayback(key, position));
    }
}

QCoro::Task<> PlaybackNotifier::clear(QString key)
{
    auto self = keepAlive();
    auto turn = co_await m_mutations.acquire();
    PlaybackPositions positions = co_await future();
    if (!positions.remove(key))
        co_return;
    writeStored(*m_prefs, profileEntryKey(kPrefix, m_profileId), positions);
    setData(positions);
    if (isSyncedProfile(m_profileId)) {
        auto sync = m_sync;
        co_await bestEffort(sync->pushPlaybackDelete(key));
    }
}

const AsyncNotifierProvider<PlaybackNotifier> playbackProvider({.name = "playbackProvider"});

}  // namespace velmora
