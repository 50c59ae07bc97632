#include "demo_account.h"

#include "demo_history.h"

namespace velmora::demo {

DemoAccount::DemoAccount(const QString &panelUrl, std::chrono::milliseconds phoneDelay)
    : m_library(m_server.http(), QStringLiteral("/emby"))
{
    m_library.addUser(QStringLiteral("demo"), kPassword);
    m_library.seedLibrary();
    const test::FakeAccountServer::Provisioning provisioning{.embyUser = QStringLiteral("demo"),
                                                             .embyPass = kPassword,
                                                             .xtreamServer = panelUrl,
                                                             .xtreamUser = QStringLiteral("demo"),
                                                             .xtreamPass = kPassword};
    QJsonObject fields = provisioning.fields();
    fields.insert(QStringLiteral("name"), QStringLiteral("Demo Household"));
    m_userId = m_server.addUser(kEmail, kPassword, fields);
    m_devices = std::make_unique<DemoDevices>(m_server, m_userId, phoneDelay);
    m_updates = std::make_unique<DemoUpdates>(m_server.http());
    seedDemoHistory(m_server, m_userId);
}

}  // namespace velmora::demo
