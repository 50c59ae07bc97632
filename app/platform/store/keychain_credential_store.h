#pragma once

#include "platform/store/credential_store.h"

namespace velmora {

// The credential store over QtKeychain (libsecret on Linux, the Keychain on macOS), under one service
// name. No insecure fallback is ever enabled.
class KeychainCredentialStore final : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Velmorane"));

    [[nodiscard]] QCoro::Task<std::optional<QString>> read(const QString &key) override;
    [[nodiscard]] QCoro::Task<> write(const QString &key, const QString &value) override;
    [[nodiscard]] QCoro::Task<> remove(const QString &key) override;

private:
    QString m_service;
};

}  // namespace velmora
