#pragma once

#include "platform/store/pref_store.h"

#include <QSettings>

#include <memory>

namespace velmora {

// The system's preference store through QSettings: the user's settings of the application by default,
// or an INI file at a given path.
class SettingsPrefStore final : public PrefStore
{
public:
    SettingsPrefStore();
    explicit SettingsPrefStore(const QString &iniFilePath);

    void sync() override;

protected:
    [[nodiscard]] std::optional<QVariant> read(const QString &key) const override;
    void write(const QString &key, const QVariant &value) override { m_settings->setValue(key, value); }
    void erase(const QString &key) override { m_settings->remove(key); }
    [[nodiscard]] QStringList allKeys() const override { return m_settings->allKeys(); }

private:
    std::unique_ptr<QSettings> m_settings;
    bool m_failureSaid = false;
};

}  // namespace velmora
