#include "ui/screens/settings/about_tab.h"

#include "platform/services.h"
#include "ui/screens/settings/settings_texts.h"
#include "ui/screens/settings/settings_tile.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#ifndef VELMORA_SUPPORT_URL
#define VELMORA_SUPPORT_URL ""
#endif

namespace velmora {

QUrl supportPageUrl()
{
    return QUrl(QStringLiteral(VELMORA_SUPPORT_URL));
}

AboutTab::AboutTab(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutTab"));
    auto *list = new SettingsList(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list);
    const PackageInfo package = container.read(packageInfoProvider);
    m_version = list->addTile(QStringLiteral("Velmorane"), settings_text::versionSubtitle(package.version, package.buildNumber));
    m_version->setObjectName(QStringLiteral("aboutVersion"));
    list->addTile(QStringLiteral("Platform"), settings_text::platformName())->setObjectName(QStringLiteral("aboutPlatform"));
    list->addTile(QStringLiteral("Build number"), package.buildNumber)->setObjectName(QStringLiteral("aboutBuild"));
    const QString packageName = QGuiApplication::desktopFileName();
    list->addTile(QStringLiteral("Package"), packageName.isEmpty() ? QStringLiteral("velmorane") : packageName)
        ->setObjectName(QStringLiteral("aboutPackage"));
    list->addDivider();
    m_support = list->addTile(QStringLiteral("Support"), QStringLiteral("Open Velmorane support in your browser"));
    m_support->setObjectName(QStringLiteral("aboutSupport"));
    QLabel *outward = plainLabel(QStringLiteral("↗"));
    outward->setObjectName(QStringLiteral("settingsTileIcon"));
    m_support->setTrailing(outward);
    const QUrl support = supportPageUrl();
    m_support->setPressable(support.isValid() && !support.isEmpty());
    connect(m_support, &SettingsTile::pressed, this, [this, support] {
        if (!QDesktopServices::openUrl(support))
            showSnackBar(this, QStringLiteral("Could not open ") + support.toString());
    });
}

}  // namespace velmora
