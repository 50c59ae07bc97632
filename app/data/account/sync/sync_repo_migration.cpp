// The one-time upload of what the machine held before the first sign-in.

#include "data/account/sync/sync_repo.h"

#include "data/favorites/favorites_cloud.h"
#include "data/playback/playback_cloud.h"
#include "data/profiles/profile_entries.h"
#include "data/settings/subtitle_prefs_cloud.h"
#include "data/sources/provider_store.h"
#include "data/sources/providers_cloud.h"
#include "data/store/pref_keys.h"
#include "platform/errors.h"

namespace velmora {

namespace {

// Entries that are no position are skipped.
QList<std::pair<QString, PlaybackPosition>> storedPositions(const PrefStore &prefs)
{
    const std::optional<QJsonDocument> doc =
        prefs.getJson(prefkeys::playbackPositions.text(), JsonShape::Object, ShapeFailure::Malformed);
    if (!doc)
        return {};
    QList<std::pair<QString, PlaybackPosition>> positions;
    const QJsonObject object = doc->object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        try {
            if (it.value().isObject())
                positions.append({it.key(), PlaybackPosition::fromJson(it.value().toObject())});
        } catch (const ProgrammingError &) {
        }
    }
    return positions;
}

// The device's subtitle style, only the entries that are there; empty when there are none or one is of
// the wrong type.
QJsonObject storedSubtitleStyle(const PrefStore &prefs)
{
    QJsonObject style;
    try {
        if (const auto fontSize = prefs.getDouble(prefkeys::subsFontSize.text()))
            style.insert(QStringLiteral("fontSize"), *fontSize);
        if (const auto bgOpacity = prefs.getDouble(prefkeys::subsBgOpacity.text()))
            style.insert(QStringLiteral("bgOpacity"), *bgOpacity);
        if (const auto textColor = prefs.getInt(prefkeys::subsTextColor.text()))
            style.insert(QStringLiteral("textColor"), *textColor);
    } catch (const ProgrammingError &) {
        return {};
    }
    return style;
}

}  // namespace

QCoro::Task<> SyncRepo::migrateLocalToCloud()
{
    if (!m_connection || !isSignedIn() || migrationDone())
        co_return;
    auto connection = m_connection;
    const PrefStore &prefs = *connection->prefs();

    // Everything is read before anything is sent, so a malformed value aborts without a partial upload
    // (a second run would double the favourites).
    const std::optional<QJsonDocument> storedSources =
        prefs.getJson(prefkeys::providers.text(), JsonShape::Array, ShapeFailure::Malformed);
    const QStringList favorites = readStoredIdList(prefs, prefkeys::favorites.text(), ShapeFailure::Malformed);
    const QStringList recents = readStoredIdList(prefs, prefkeys::recents.text(), ShapeFailure::Malformed);
    const QList<std::pair<QString, PlaybackPosition>> positions = storedPositions(prefs);

    // Through the provider store, so the passwords come from the credential store: the raw entry holds
    // none, and an empty cloud password would win the next merge. An entry that is no source stays on the
    // machine; the others go.
    SourceList sources;
    if (storedSources && !storedSources->array().isEmpty()) {
        ProviderStore store(connection->prefs(), connection->credentials());
        sources = co_await store.loadReadable();
    }
    // Sources go first and by id, so a run that stops here sends the same again next time without
    // doubling anything; nothing else is sent, and the upload is not marked done, until they all went.
    for (const auto &source : sources) {
        try {
            co_await area<ProvidersCloud>().upsert(*source);
        } catch (...) {
            co_return;
        }
    }
    for (const QString &id : favorites)
        co_await area<FavoritesCloud>().add(id);
    // Oldest first: each push stamps "now", so the newest one ends up newest in the cloud too.
    for (auto it = recents.crbegin(); it != recents.crend(); ++it)
        co_await area<RecentsCloud>().push(*it);
    for (const auto &entry : positions)
        co_await area<PlaybackCloud>().push(entry.first, entry.second);

    const std::optional<QJsonObject> cloudStyle = co_await area<SubtitlePrefsCloud>().pull();
    const QJsonObject style = storedSubtitleStyle(prefs);
    if (!cloudStyle && !style.isEmpty())
        co_await area<SubtitlePrefsCloud>().push(style);

    connection->markMigrationDone();
}

}  // namespace velmora
