#include "platform/store/memory_credential_store.h"

#include "platform/errors.h"

namespace velmora {

void MemoryCredentialStore::check() const
{
    if (m_unavailable)
        throw Exception(QStringLiteral("Credential store unavailable: no keychain service (test)"));
}

// These finish without suspending, so touching the store is safe.
QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(const QString &key)
{
    check();
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemoryCredentialStore::write(const QString &key, const QString &value)
{
    check();
    m_entries.insert(key, value);
    co_return;
}

QCoro::Task<> MemoryCredentialStore::remove(const QString &key)
{
    check();
    m_entries.remove(key);
    co_return;
}

}  // namespace velmora
