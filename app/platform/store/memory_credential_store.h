#pragma once

#include "platform/store/credential_store.h"

#include <QMap>

namespace velmora {

// Credentials in memory, for tests. setUnavailable makes every call fail the way a missing keychain does.
class MemoryCredentialStore final : public CredentialStore
{
public:
    [[nodiscard]] QCoro::Task<std::optional<QString>> read(const QString &key) override;
    [[nodiscard]] QCoro::Task<> write(const QString &key, const QString &value) override;
    [[nodiscard]] QCoro::Task<> remove(const QString &key) override;

    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    // Synchronous access for test set-up and checks.
    [[nodiscard]] const QMap<QString, QString> &entries() const { return m_entries; }
    void put(const QString &key, const QString &value) { m_entries.insert(key, value); }

private:
    void check() const;

    QMap<QString, QString> m_entries;
    bool m_unavailable = false;
};

}  // namespace velmora
