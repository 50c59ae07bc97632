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

void SettingsPrefStore::sync()
{
    m_settings->sync();
    // QSettings keeps the first failure; the file's state is told once.
    if (m_settings->status() != QSettings::NoError && !m_failureSaid) {
        m_failureSaid = true;
        qWarning("settings: %s could not be written", qPrintable(m_settings->fileName()));
    }
}

std::optional<QVariant> SettingsPrefStore::read(const QString &key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

}  // namespace velmora
