#include "platform/store/memory_pref_store.h"

namespace velmora {

std::optional<QVariant> MemoryPrefStore::read(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

}  // namespace velmora
