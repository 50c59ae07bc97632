#include "demo_account.h"

#include "demo_history.h"

namespace velmora::demo {

DemoAccount::DemoAccount(const QString &panelUrl)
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
    const QString user = m_server.addUser(kEmail, kPassword, fields);
    seedDemoHistory(m_server, user);
}

}  // namespace velmora::demo
