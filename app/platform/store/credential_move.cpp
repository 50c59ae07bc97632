/*
 * Reads a credential while moving any copy left in preferences; parameters are taken by value so
 * they outlive each suspension.
 */
#include "platform/store/credential_move.h"

namespace velmora {

QCoro::Task<std::optional<QString>> adoptCredential(std::shared_ptr<CredentialStore> credentials,
                                                    QString credentialKey, std::optional<QString> foundInPrefs)
{
    // A non-empty preference value wins over whatever the store holds under the key; null or empty
    // falls through to the read.
    if (foundInPrefs && !foundInPrefs->isEmpty()) {
        co_await credentials->write(credentialKey, *foundInPrefs);
        co_return foundInPrefs;
    }
    co_return co_await credentials->read(credentialKey);
}

QCoro::Task<std::optional<QString>> readMovingFromPrefs(std::shared_ptr<PrefStore> prefs,
                                                        std::shared_ptr<CredentialStore> credentials,
                                                        QString prefKey, QString credentialKey)
{
    const std::optional<QString> legacy = prefs->getString(prefKey);
    std::optional<QString> value = co_await adoptCredential(credentials, credentialKey, legacy);
    // Reached only when the await above did not throw, so a failed write leaves the entry for a
    // later attempt.
    if (legacy)
        prefs->remove(prefKey);
    co_return value;
}

}  // namespace velmora
