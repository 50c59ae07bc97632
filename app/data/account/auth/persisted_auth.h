#pragma once

// The sign-in kept across restarts: "pb_auth_v1" in the preference store holds {"model": the users
// record without its secret fields}; the token lives in the credential store as "pb_auth_v1.token". A
// token still found in the preference entry (written by an older version) moves to the credential store
// at the first read.

#include "platform/store/credential_store.h"
#include "platform/store/pref_store.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

inline const QString kAuthPrefKey = QStringLiteral("pb_auth_v1");
inline const QString kAuthTokenCredentialKey = QStringLiteral("pb_auth_v1.token");

struct PersistedSignIn
{
    QString token;
    QJsonObject model;
};

// Both parts, or none when either is missing or the entry is not a JSON object. Failures of the
// credential store propagate.
[[nodiscard]] QCoro::Task<std::optional<PersistedSignIn>> readPersistedSignIn(std::shared_ptr<PrefStore> prefs,
                                                                             std::shared_ptr<CredentialStore> credentials);
// The token first, so a failing keychain leaves the old entry whole.
[[nodiscard]] QCoro::Task<> writePersistedSignIn(std::shared_ptr<PrefStore> prefs,
                                                 std::shared_ptr<CredentialStore> credentials, PersistedSignIn signIn);
[[nodiscard]] QCoro::Task<> removePersistedSignIn(std::shared_ptr<PrefStore> prefs,
                                                  std::shared_ptr<CredentialStore> credentials);

}  // namespace velmora
