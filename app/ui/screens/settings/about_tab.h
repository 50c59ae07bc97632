#pragma once

// The "About" tab: the version and build, the platform, the package and the way to support.

#include "platform/state/provider_container.h"

#include <QUrl>
#include <QWidget>

namespace velmora {

class SettingsTile;

// The product's support page, a build setting (VELMORA_SUPPORT_URL) beside the product's site.
[[nodiscard]] QUrl supportPageUrl();

class AboutTab : public QWidget
{
    Q_OBJECT
public:
    explicit AboutTab(ProviderContainer &container, QWidget *parent = nullptr);

    [[nodiscard]] SettingsTile *versionTile() const { return m_version; }
    [[nodiscard]] SettingsTile *supportTile() const { return m_support; }

private:
    SettingsTile *m_version;
    SettingsTile *m_support;
};

}  // namespace velmora
