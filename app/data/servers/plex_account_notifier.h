#pragma once

// The linked Plex account: its token under "plex_account_token" in the credential store (an older
// version's copy in the preferences moves there at the first read), its e-mail under
// "plex_account_email" in the preferences.

#include "data/servers/plex_account.h"
#include "platform/services.h"
#include "platform/state/state.h"

namespace velmora {

inline const QString kPlexAccountTokenCredential = QStringLiteral("plex_account_token");

class PlexAccountNotifier : public AsyncNotifier<PlexAccount>
{
public:
    QCoro::Task<PlexAccount> build(Ref ref);
    // Stores the token, and the e-mail only when one is given; the state becomes this token and e-mail.
    QCoro::Task<> setToken(QString token, std::optional<QString> email = std::nullopt);
    // Forgets the token and the e-mail.
    QCoro::Task<> signOut();

private:
    // The change's turn, once the build has ended (failed or not) and the stores are known.
    [[nodiscard]] QCoro::Task<MutationQueue::Turn> changeTurn();

    std::shared_ptr<PrefStore> m_prefs;
    std::shared_ptr<CredentialStore> m_credentials;
    MutationQueue m_mutations;
};

extern const AsyncNotifierProvider<PlexAccountNotifier> plexAccountProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, PlexAccountNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, PlexAccountNotifier);

// Links the account of a token: asks the account service for its e-mail (a failure there means none),
// then stores both.
[[nodiscard]] QCoro::Task<> savePlexToken(ProviderContainer &container, QString token);

}  // namespace velmora
