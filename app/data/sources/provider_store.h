#pragma once

// The configured sources under "providers": the JSON list of the records, in list order, with each
// source's "password" and "token" null there and held in the credential store as
// "providers.<id>.password" / "providers.<id>.token"; an M3U address with a user name or password is
// masked there and held whole as "providers.<id>.m3uUrl" (see playlist_address.h); a masked address is
// completed from there when it was made from the address held.

#include "data/sources/iptv_provider.h"
#include "platform/services.h"

#include <QList>

#include <memory>

namespace velmora {

using SourceList = QList<std::shared_ptr<const IptvProvider>>;

// Whether any source is a media server (Emby, Jellyfin, Plex): the library pages have something to show.
[[nodiscard]] bool hasLibrarySource(const SourceList &sources);

class ProviderStore
{
public:
    ProviderStore(std::shared_ptr<PrefStore> prefs, std::shared_ptr<CredentialStore> credentials);

    // The stored list with its credentials; no key or an empty text gives an empty list. Credentials still
    // found in the entry move into the credential store. Malformed JSON is an Exception, an entry that is
    // not a source record a ProgrammingError; neither overwrites anything.
    [[nodiscard]] QCoro::Task<SourceList> load();
    // The stored sources that can be read, with their credentials, skipping every entry that is no source
    // record; writes nothing. Malformed JSON gives an empty list.
    [[nodiscard]] QCoro::Task<SourceList> loadReadable();
    // Writes the credentials first, then the list; the credentials of sources no longer listed go. A masked
    // address (an older copy from the account) leaves the whole one in the credential store.
    [[nodiscard]] QCoro::Task<> save(SourceList sources);

    [[nodiscard]] static QString credentialKey(const QString &id, const QString &field);
    // Where the list is written.
    [[nodiscard]] PrefStore *prefs() const { return m_prefs.get(); }

private:
    [[nodiscard]] QStringList storedIds() const;

    std::shared_ptr<PrefStore> m_prefs;
    std::shared_ptr<CredentialStore> m_credentials;
};

extern const FutureProvider<std::shared_ptr<ProviderStore>> providerStoreProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<ProviderStore>);

}  // namespace velmora
