// The one-time upload of what the machine held before the first sign-in: queued on the stores' outboxes
// like every later change, so it is sent in order, again until the server takes it, and after a restart.

#include "data/account/sync/sync_repo.h"

#include "data/account/sync/cloud_outbox.h"
#include "data/live/channel_prefs_notifier.h"
#include "data/playback/playback_notifier.h"
#include "data/profiles/profile.h"
#include "data/profiles/profile_entries.h"
#include "data/settings/subtitle_prefs_cloud.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/sources/providers_cloud.h"
#include "data/sources/providers_notifier.h"
#include "data/store/pref_keys.h"
#include "platform/errors.h"

namespace velmora {

namespace {

QString syncedOutbox(const PrefKey &key)
{
    return key.of(Profile::builtInDefault().id);
}

// The built-in profile's entry as its store reads it: its own, or, until that store first ran, the unscoped
// one of an install from before profiles.
QString syncedEntry(const PrefStore &prefs, const PrefKey &key)
{
    const QString own = key.of(Profile::builtInDefault().id);
    return prefs.contains(own) ? own : key.text();
}

// The sources that have a record in the account; an entry that is no source stays on the machine.
QStringList storedSourceIds(const PrefStore &prefs)
{
    const std::optional<QJsonDocument> doc =
        prefs.getJson(prefkeys::providers.text(), JsonShape::Array, ShapeFailure::Malformed);
    QStringList ids;
    if (!doc)
        return ids;
    for (const QJsonValue &v : doc->array()) {
        try {
            // The stored form holds no secrets: the outbox sends each source as its store holds it.
            if (v.isObject() && ProvidersCloud::travels(IptvProvider::fromJson(v.toObject())))
                ids.append(v.toObject().value(QStringLiteral("id")).toString());
        } catch (const ProgrammingError &) {
        }
    }
    return ids;
}

// Entries that are no position are skipped.
QStringList storedPositionKeys(const PrefStore &prefs)
{
    const std::optional<QJsonDocument> doc = prefs.getJson(syncedEntry(prefs, prefkeys::playbackPositions),
                                                           JsonShape::Object, ShapeFailure::Malformed);
    if (!doc)
        return {};
    QStringList keys;
    const QJsonObject object = doc->object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        try {
            if (it.value().isObject()) {
                (void)PlaybackPosition::fromJson(it.value().toObject());
                keys.append(it.key());
            }
        } catch (const ProgrammingError &) {
        }
    }
    return keys;
}

// Whether the device holds a subtitle style of its own: any of its entries, of the right type.
bool hasStoredSubtitleStyle(const PrefStore &prefs)
{
    try {
        return prefs.getDouble(prefkeys::subsFontSize.text()) || prefs.getDouble(prefkeys::subsBgOpacity.text())
            || prefs.getInt(prefkeys::subsTextColor.text());
    } catch (const ProgrammingError &) {
        return false;
    }
}

}  // namespace

QCoro::Task<> SyncRepo::migrateLocalToCloud()
{
    if (!m_connection || !isSignedIn() || migrationDone())
        co_return;
    auto connection = m_connection;
    PrefStore &prefs = *connection->prefs();

    // Everything is read before anything is queued, so a malformed value aborts with nothing queued.
    const QStringList sources = storedSourceIds(prefs);
    // What the built-in profile holds now: made while signed out, none of it was queued. Only that profile
    // travels, whichever is current.
    const QStringList favorites =
        readStoredIdList(prefs, syncedEntry(prefs, prefkeys::favorites), ShapeFailure::Malformed);
    const QStringList recents = readStoredIdList(prefs, syncedEntry(prefs, prefkeys::recents), ShapeFailure::Malformed);
    const QStringList positions = storedPositionKeys(prefs);
    // A style the account holds already wins; one it may hold (the look-up failed) is left alone when the
    // change goes.
    bool style = hasStoredSubtitleStyle(prefs);
    if (style) {
        const std::optional<QJsonObject> cloudStyle = co_await area<SubtitlePrefsCloud>().pull();
        style = !cloudStyle;
    }
    const QString account = owner();
    if (account.isEmpty() || !isSignedIn())
        co_return;

    const auto queue = [&](const QString &key, const QString &idField, OutboxEntry::Op op, const QStringList &ids) {
        QList<OutboxEntry> entries;
        for (const QString &id : ids)
            entries.append({op, id, nextStampMs()});
        if (!entries.isEmpty())
            CloudOutbox::postStored(prefs, key, idField, account, entries);
    };
    const QString channelId = CloudOutbox::kChannelIdField;
    queue(prefkeys::providersOutbox.text(), ProvidersNotifier::kOutboxIdField, OutboxEntry::Op::Add, sources);
    queue(syncedOutbox(prefkeys::favoritesOutbox), channelId, OutboxEntry::Op::Add, favorites);
    // Oldest first: each play is stamped now, so the newest one ends up newest in the account too.
    queue(syncedOutbox(prefkeys::recentsOutbox), channelId, OutboxEntry::Op::Played,
          QStringList(recents.crbegin(), recents.crend()));
    // The account may hold a later position of the same item, from another device: the newer one stays.
    queue(syncedOutbox(prefkeys::playbackPositionsOutbox), PlaybackNotifier::kOutboxIdField,
          OutboxEntry::Op::AddIfNewer, positions);
    if (style)
        queue(prefkeys::subtitlePrefsOutbox.text(), SubtitlePrefsNotifier::kOutboxIdField, OutboxEntry::Op::Add,
              {SubtitlePrefsNotifier::kFirstUploadItem});
    // The line-up filters chosen here go too; the account's copy of a source's filters, where it has one
    // (the same panel set up on another machine), keeps its choices beside these (see ChannelPrefsNotifier).
    for (const QString &source : sources)
        if (prefs.contains(prefkeys::channelPrefs.of(source)))
            queue(prefkeys::channelPrefsOutbox.of(source), ChannelPrefsNotifier::kOutboxIdField,
                  OutboxEntry::Op::Add, {source});

    connection->markMigrationDone();
}

}  // namespace velmora
