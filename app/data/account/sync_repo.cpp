#include "data/account/sync_repo.h"

#include "data/account/account_record.h"
#include "data/account/cloud_records.h"
#include "data/account/record_filter.h"
#include "data/account/server_time.h"

#include <algorithm>

namespace velmora {

// Every operation copies the client it needs before its first suspension: the repo may be replaced (a
// sign-in, a new server) while a request is under way.

namespace {

QString equalsFilter(const QString &field, const QString &value)
{
    return buildFilter({{field, FilterOp::Equal, value}});
}

// Any failure of the look-up counts as no record.
QCoro::Task<std::optional<QJsonObject>> findFirst(std::shared_ptr<RecordApiClient> client, QString collection,
                                                  QString filter)
{
    try {
        co_return co_await client->getFirstListItem(collection, filter);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Updates the first record the filter finds, or creates one when there is none or the update fails. A
// failing create is swallowed.
QCoro::Task<> upsert(std::shared_ptr<RecordApiClient> client, QString collection, QString filter, QJsonObject body)
{
    const std::optional<QJsonObject> found = co_await findFirst(client, collection, filter);
    if (found) {
        try {
            const QString id = recordText(*found, QStringLiteral("id"));
            co_await client->update(collection, id, body);
            co_return;
        } catch (...) {
            // Falls through to a create.
        }
    }
    try {
        co_await client->create(collection, body);
    } catch (...) {
    }
}

QCoro::Task<> removeFirst(std::shared_ptr<RecordApiClient> client, QString collection, QString filter)
{
    const std::optional<QJsonObject> found = co_await findFirst(client, collection, filter);
    if (!found)
        co_return;
    try {
        const QString id = recordText(*found, QStringLiteral("id"));
        co_await client->remove(collection, id);
    } catch (...) {
    }
}

}  // namespace

QCoro::Task<> SyncRepo::signIn(QString email, QString password)
{
    auto connection = m_connection;
    if (!connection)
        throw ProgrammingError(QStringLiteral("Signing in needs an account connection"));
    co_await connection->signIn(email, password);
}

QCoro::Task<> SyncRepo::signOut()
{
    auto connection = m_connection;
    if (connection)
        co_await connection->signOut();
}

QCoro::Task<> SyncRepo::persistAuth()
{
    auto connection = m_connection;
    if (connection)
        co_await connection->persistAuth();
}

QCoro::Task<> SyncRepo::clearPersistedAuth()
{
    auto connection = m_connection;
    if (connection)
        co_await connection->clearPersistedAuth();
}

std::shared_ptr<RecordApiClient> SyncRepo::signedInClient() const
{
    if (!m_connection || !isSignedIn())
        return nullptr;
    return m_connection->sharedClient();
}

qint64 SyncRepo::nextRecentStampMs()
{
    m_lastRecentStampMs = std::max(m_clock->nowMs(), m_lastRecentStampMs + 1);
    return m_lastRecentStampMs;
}

// --- Providers -----------------------------------------------------------------------------------------

QCoro::Task<QList<IptvProvider>> SyncRepo::pullProviders()
{
    auto client = signedInClient();
    if (!client)
        co_return QList<IptvProvider>{};
    QList<IptvProvider> result;
    const QList<QJsonObject> own = co_await client->getFullList(cloud::kProviders);
    for (const QJsonObject &record : own)
        result.append(cloud::providerFromRecord(record));
    QList<QJsonObject> shared;
    try {
        shared = co_await client->getFullList(cloud::kSharedProviders);
    } catch (...) {
        // Shared sources are a bonus: without them the own ones stand.
    }
    for (const QJsonObject &record : shared)
        if (auto provider = cloud::sharedProviderFromRecord(record))
            result.append(*provider);
    co_return result;
}

QCoro::Task<> SyncRepo::pushProviderUpsert(IptvProvider provider)
{
    auto client = signedInClient();
    if (!client || !cloud::travelsToCloud(provider))
        co_return;
    const QJsonObject body = cloud::providerRecord(provider, userId().value_or(QString()));
    const QString filter = equalsFilter(QStringLiteral("clientId"), provider.id);
    const std::optional<QJsonObject> found = co_await findFirst(client, cloud::kProviders, filter);
    if (found) {
        const QString id = recordText(*found, QStringLiteral("id"));
        co_await client->update(cloud::kProviders, id, body);
    } else {
        co_await client->create(cloud::kProviders, body);
    }
}

QCoro::Task<> SyncRepo::pushProviderDelete(QString id)
{
    auto client = signedInClient();
    if (!client || id.startsWith(cloud::kSharedIdPrefix))
        co_return;
    const QString filter = equalsFilter(QStringLiteral("clientId"), id);
    const std::optional<QJsonObject> found = co_await findFirst(client, cloud::kProviders, filter);
    if (!found)
        co_return;
    const QString recordId = recordText(*found, QStringLiteral("id"));
    co_await client->remove(cloud::kProviders, recordId);
}

// --- Line-up filters -----------------------------------------------------------------------------------

QCoro::Task<> SyncRepo::pushChannelPrefs(QString providerId, ChannelPrefs prefs)
{
    auto client = signedInClient();
    if (!client)
        co_return;
    const QJsonObject body{{QStringLiteral("owner"), userId().value_or(QString())},
                           {QStringLiteral("providerId"), providerId},
                           {QStringLiteral("data"), prefs.toJson()}};
    const QString filter = equalsFilter(QStringLiteral("providerId"), providerId);
    co_await upsert(client, cloud::kChannelPrefs, filter, body);
}

QCoro::Task<std::optional<ChannelPrefs>> SyncRepo::pullChannelPrefs(QString providerId)
{
    auto client = signedInClient();
    if (!client)
        co_return std::nullopt;
    const QString filter = equalsFilter(QStringLiteral("providerId"), providerId);
    const std::optional<QJsonObject> found = co_await findFirst(client, cloud::kChannelPrefs, filter);
    if (!found)
        co_return std::nullopt;
    const QJsonValue data = found->value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull())
        co_return ChannelPrefs{};
    const std::optional<QJsonObject> object = cloud::dataObject(data);
    if (!object)
        co_return std::nullopt;
    try {
        co_return ChannelPrefs::fromJson(*object);
    } catch (...) {
        co_return std::nullopt;
    }
}

// --- Favourites and recents ----------------------------------------------------------------------------

QCoro::Task<> SyncRepo::pushFavoriteAdd(QString channelId)
{
    auto client = signedInClient();
    if (!client)
        co_return;
    const QJsonObject body{{QStringLiteral("owner"), userId().value_or(QString())},
                           {QStringLiteral("channelId"), channelId}};
    try {
        co_await client->create(cloud::kFavorites, body);
    } catch (...) {
    }
}

QCoro::Task<> SyncRepo::pushFavoriteRemove(QString channelId)
{
    auto client = signedInClient();
    if (!client)
        co_return;
    QList<QJsonObject> records;
    try {
        ListQuery query;
        query.filter = equalsFilter(QStringLiteral("channelId"), channelId);
        records = co_await client->getFullList(cloud::kFavorites, query);
    } catch (...) {
        co_return;
    }
    for (const QJsonObject &record : records) {
        try {
            const QString id = recordText(record, QStringLiteral("id"));
            co_await client->remove(cloud::kFavorites, id);
        } catch (...) {
            // The others still go.
        }
    }
}

QCoro::Task<QSet<QString>> SyncRepo::pullFavorites()
{
    auto client = signedInClient();
    if (!client)
        co_return QSet<QString>{};
    const QList<QJsonObject> records = co_await client->getFullList(cloud::kFavorites);
    QSet<QString> ids;
    for (const QJsonObject &record : records) {
        const QString id = recordText(record, QStringLiteral("channelId"));
        if (!id.isEmpty())
            ids.insert(id);
    }
    co_return ids;
}

QCoro::Task<> SyncRepo::pushRecent(QString channelId)
{
    auto client = signedInClient();
    if (!client)
        co_return;
    const QJsonObject body{{QStringLiteral("owner"), userId().value_or(QString())},
                           {QStringLiteral("channelId"), channelId},
                           {QStringLiteral("title"), QString()},
                           {QStringLiteral("lastWatched"), serverTimeText(nextRecentStampMs())}};
    const QString filter = equalsFilter(QStringLiteral("channelId"), channelId);
    co_await upsert(client, cloud::kRecents, filter, body);
}

QCoro::Task<QStringList> SyncRepo::pullRecents()
{
    auto client = signedInClient();
    if (!client)
        co_return QStringList{};
    ListQuery query;
    query.sort = QStringLiteral("-lastWatched");
    const QList<QJsonObject> records = co_await client->getFullList(cloud::kRecents, query);
    QStringList ids;
    for (const QJsonObject &record : records) {
        // Two devices may each have created a record of the same channel; the newer one counts.
        const QString id = recordText(record, QStringLiteral("channelId"));
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    co_return ids;
}

// --- Resume positions ----------------------------------------------------------------------------------

QCoro::Task<> SyncRepo::pushPlayback(QString key, PlaybackPosition position)
{
    auto client = signedInClient();
    if (!client)
        co_return;
    const QJsonObject body = cloud::playbackRecord(key, position, userId().value_or(QString()));
    const QString filter = equalsFilter(QStringLiteral("key"), key);
    co_await upsert(client, cloud::kPlaybackPositions, filter, body);
}

QCoro::Task<> SyncRepo::pushPlaybackDelete(QString key)
{
    auto client = signedInClient();
    if (!client)
        co_return;
    const QString filter = equalsFilter(QStringLiteral("key"), key);
    co_await removeFirst(client, cloud::kPlaybackPositions, filter);
}

QCoro::Task<QMap<QString, PlaybackPosition>> SyncRepo::pullPlayback()
{
    auto client = signedInClient();
    if (!client)
        co_return QMap<QString, PlaybackPosition>{};
    const QList<QJsonObject> records = co_await client->getFullList(cloud::kPlaybackPositions);
    QMap<QString, PlaybackPosition> positions;
    for (const QJsonObject &record : records) {
        const QString key = recordText(record, QStringLiteral("key"));
        const PlaybackPosition position = cloud::playbackFromRecord(record);
        // Of two records of one item, the newer one counts.
        auto it = positions.constFind(key);
        if (it == positions.constEnd() || it->updatedAtMs < position.updatedAtMs)
            positions.insert(key, position);
    }
    co_return positions;
}

// --- Subtitle and playback preferences -----------------------------------------------------------------

QCoro::Task<> SyncRepo::pushSubtitlePrefs(QJsonObject data)
{
    auto client = signedInClient();
    if (!client)
        co_return;
    const QJsonObject body{{QStringLiteral("owner"), userId().value_or(QString())}, {QStringLiteral("data"), data}};
    // The server scopes the list to the account, so the empty filter finds its one record.
    const QString everyRecord;
    co_await upsert(client, cloud::kSubtitlePrefs, everyRecord, body);
}

QCoro::Task<std::optional<QJsonObject>> SyncRepo::pullSubtitlePrefs()
{
    auto client = signedInClient();
    if (!client)
        co_return std::nullopt;
    const QString everyRecord;
    const std::optional<QJsonObject> found = co_await findFirst(client, cloud::kSubtitlePrefs, everyRecord);
    if (!found)
        co_return std::nullopt;
    co_return cloud::dataObject(found->value(QStringLiteral("data")));
}

const FutureProvider<std::shared_ptr<SyncRepo>> syncRepoProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<SyncRepo>> {
        const QString serverUrl = co_await ref.watchAsync(serverUrlProvider);
        std::shared_ptr<PrefStore> prefs = co_await ref.watchAsync(sharedPrefsProvider);
        auto credentials = ref.read(credentialStoreProvider);
        auto client = std::make_shared<RecordApiClient>(serverUrl, ref.read(clockProvider));
        auto connection = std::make_shared<AccountConnection>(std::move(client), std::move(prefs), std::move(credentials));
        co_await connection->restore();
        co_return std::make_shared<SyncRepo>(std::move(connection), ref.read(clockProvider));
    },
    {.name = "syncRepoProvider"});

}  // namespace velmora
