#pragma once

// The account-server facade every cloud-aware store goes through: one account connection per server URL
// and sign-in epoch. Without a connection (or signed out) every push does nothing and every pull
// answers nothing, so stores call it unconditionally.

#include "data/account/account_connection.h"
#include "data/account/server_url_notifier.h"
#include "data/iptv_provider.h"
#include "data/live/channel_prefs.h"
#include "data/playback/playback_position.h"
#include "platform/services.h"
#include "platform/state/state.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class SyncRepo
{
public:
    SyncRepo() = default;
    explicit SyncRepo(std::shared_ptr<AccountConnection> connection) : m_connection(std::move(connection)) {}
    virtual ~SyncRepo() = default;

    // None for the signed-out stand-in.
    [[nodiscard]] const std::shared_ptr<AccountConnection> &connection() const { return m_connection; }

    [[nodiscard]] virtual bool isSignedIn() const { return m_connection && m_connection->isSignedIn(); }
    // The owner of every record the application writes; none without a stored account record.
    [[nodiscard]] virtual std::optional<QString> userId() const
    {
        return m_connection ? m_connection->userId() : std::nullopt;
    }
    [[nodiscard]] virtual std::optional<QString> userEmail() const
    {
        return m_connection ? m_connection->userEmail() : std::nullopt;
    }
    [[nodiscard]] bool hasPersistedAuth() const { return m_connection && m_connection->hasPersistedAuth(); }

    // Sign-in: see AccountConnection. Without a connection signing in fails.
    [[nodiscard]] QCoro::Task<> signIn(QString email, QString password);
    [[nodiscard]] QCoro::Task<> signOut();
    [[nodiscard]] QCoro::Task<> persistAuth();
    [[nodiscard]] QCoro::Task<> clearPersistedAuth();
    [[nodiscard]] bool migrationDone() const { return m_connection && m_connection->migrationDone(); }
    void markMigrationDone() const
    {
        if (m_connection)
            m_connection->markMigrationDone();
    }
    // The one-time upload of local data after the first sign-in; the cloud copy fills it in.
    [[nodiscard]] virtual QCoro::Task<> migrateLocalToCloud() { co_return; }

    // The cloud copy of the sources: own ones plus enabled shared ones.
    [[nodiscard]] virtual QCoro::Task<QList<IptvProvider>> pullProviders() { co_return QList<IptvProvider>{}; }
    // Only Xtream and M3U sources that are not shared travel to the cloud.
    [[nodiscard]] virtual QCoro::Task<> pushProviderUpsert(IptvProvider) { co_return; }
    [[nodiscard]] virtual QCoro::Task<> pushProviderDelete(QString) { co_return; }

    // Line-up filters belong to a source id and travel whichever profile is current. The push swallows its
    // failures; the pull answers none when there is no record or anything fails.
    [[nodiscard]] virtual QCoro::Task<> pushChannelPrefs(QString /*providerId*/, ChannelPrefs) { co_return; }
    [[nodiscard]] virtual QCoro::Task<std::optional<ChannelPrefs>> pullChannelPrefs(QString /*providerId*/)
    {
        co_return std::nullopt;
    }

    // Favourites, recents, resume positions and subtitle preferences travel for the built-in profile only;
    // the stores decide that. Pushes swallow their failures; pulls pass theirs on (favourites, recents,
    // positions) or answer none (subtitle preferences).
    [[nodiscard]] virtual QCoro::Task<> pushFavoriteAdd(QString /*channelId*/) { co_return; }
    [[nodiscard]] virtual QCoro::Task<> pushFavoriteRemove(QString /*channelId*/) { co_return; }
    [[nodiscard]] virtual QCoro::Task<QSet<QString>> pullFavorites() { co_return QSet<QString>{}; }
    [[nodiscard]] virtual QCoro::Task<> pushRecent(QString /*channelId*/) { co_return; }
    // Newest first.
    [[nodiscard]] virtual QCoro::Task<QStringList> pullRecents() { co_return QStringList{}; }
    [[nodiscard]] virtual QCoro::Task<> pushPlayback(QString /*key*/, PlaybackPosition) { co_return; }
    [[nodiscard]] virtual QCoro::Task<> pushPlaybackDelete(QString /*key*/) { co_return; }
    [[nodiscard]] virtual QCoro::Task<QMap<QString, PlaybackPosition>> pullPlayback()
    {
        co_return QMap<QString, PlaybackPosition>{};
    }
    [[nodiscard]] virtual QCoro::Task<> pushSubtitlePrefs(QJsonObject /*data*/) { co_return; }
    [[nodiscard]] virtual QCoro::Task<std::optional<QJsonObject>> pullSubtitlePrefs() { co_return std::nullopt; }

private:
    std::shared_ptr<AccountConnection> m_connection;
};

// A new client on the server URL, restored from the persisted sign-in. Rebuilt when the server URL
// changes and after every sign-in and sign-out, and with it everything that watches it.
inline const FutureProvider<std::shared_ptr<SyncRepo>> syncRepoProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<SyncRepo>> {
        const QString serverUrl = co_await ref.watchAsync(serverUrlProvider);
        std::shared_ptr<PrefStore> prefs = co_await ref.watchAsync(sharedPrefsProvider);
        auto credentials = ref.read(credentialStoreProvider);
        auto client = std::make_shared<RecordApiClient>(serverUrl, ref.read(clockProvider));
        auto connection = std::make_shared<AccountConnection>(std::move(client), std::move(prefs), std::move(credentials));
        co_await connection->restore();
        co_return std::make_shared<SyncRepo>(std::move(connection));
    },
    {.name = "syncRepoProvider"});

}  // namespace velmora
