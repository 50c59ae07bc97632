#include "platform/store/settings_pref_store.h"

namespace velmora {

SettingsPrefStore::SettingsPrefStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Velmorane"), QStringLiteral("Velmorane")))
{
}

SettingsPrefStore::SettingsPrefStore(const QString &iniFilePath)
    : m_settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{
}

std::optional<QVariant> SettingsPrefStore::read(const QString &key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

}  // namespace velmora
