#pragma once

// Credentials found in the preference store (left there by an older version) move into the credential
// store at their first read and leave the preferences. The credential is written before the preference
// entry goes, so a failing keychain loses nothing.

#include "platform/store/credential_store.h"
#include "platform/store/pref_store.h"

#include <memory>

namespace velmora {

// The credential under credentialKey. A value still held by the preference entry prefKey is moved first.
// An empty preference value counts as none and is removed.
[[nodiscard]] QCoro::Task<std::optional<QString>> readMovingFromPrefs(std::shared_ptr<PrefStore> prefs,
                                                                      std::shared_ptr<CredentialStore> credentials,
                                                                      QString prefKey, QString credentialKey);

// For credentials kept inside a larger preference entry (a field of a JSON record): a value found
// there (foundInPrefs) is written to the credential store and returned, and the caller then rewrites
// its entry without it; otherwise the credential store's value is read.
[[nodiscard]] QCoro::Task<std::optional<QString>> adoptCredential(std::shared_ptr<CredentialStore> credentials,
                                                                  QString credentialKey,
                                                                  std::optional<QString> foundInPrefs);

}  // namespace velmora
