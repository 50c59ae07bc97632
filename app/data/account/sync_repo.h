#pragma once

// The account-server facade every cloud-aware store goes through. While signed out every push does
// nothing and every pull answers nothing, so stores call it unconditionally.

#include "data/iptv_provider.h"
#include "data/live/channel_prefs.h"
#include "platform/state/state.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class SyncRepo
{
public:
    virtual ~SyncRepo() = default;

    [[nodiscard]] virtual bool isSignedIn() const { return false; }
    // The owner of every record the application writes; none without a stored account record.
    [[nodiscard]] virtual std::optional<QString> userId() const { return std::nullopt; }
    [[nodiscard]] virtual std::optional<QString> userEmail() const { return std::nullopt; }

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
};

// Until the account connection is configured, the application runs signed out.
inline const FutureProvider<std::shared_ptr<SyncRepo>> syncRepoProvider(
    [](Ref) -> QCoro::Task<std::shared_ptr<SyncRepo>> { co_return std::make_shared<SyncRepo>(); },
    {.name = "syncRepoProvider"});

}  // namespace velmora
