#pragma once

#include "platform/store/pref_store.h"

#include <QMap>

namespace velmora {

// Keeps entries in memory, with the types they were written with. For tests.
class MemoryPrefStore final : public PrefStore
{
protected:
    [[nodiscard]] std::optional<QVariant> read(const QString &key) const override;
    void write(const QString &key, const QVariant &value) override { m_values.insert(key, value); }
    void erase(const QString &key) override { m_values.remove(key); }
    [[nodiscard]] QStringList allKeys() const override { return m_values.keys(); }

private:
    QMap<QString, QVariant> m_values;
};

}  // namespace velmora
