#pragma once

// The system's secure credential store (the keychain): passwords, tokens and API keys by name. No entry
// reads as "no credential" (an empty optional); a keychain that cannot be used fails with Exception
// "Credential store unavailable: ...", and nothing is ever kept in the clear instead. One instance is
// shared by every user (std::shared_ptr).

#include <QCoroTask>
#include <QString>

#include <optional>

namespace velmora {

class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> read(const QString &key) = 0;
    [[nodiscard]] virtual QCoro::Task<> write(const QString &key, const QString &value) = 0;
    // Removing a key that holds nothing succeeds.
    [[nodiscard]] virtual QCoro::Task<> remove(const QString &key) = 0;
};

}  // namespace velmora
