/*
 * Signs in to the fake Emby library and packs the resulting token and user id into a provider. The
 * fixed id matches the prefix of the channel ids in the seeded history.
 */
#include "demo_library_source.h"

#include "data/servers/emby_jellyfin_client.h"
#include "demo_panel.h"

namespace velmora::demo {

// Taken by value, so the coroutine owns the string while suspended.
QCoro::Task<IptvProvider> demoLibrarySource(QString base)
{
    const QString server = base + QStringLiteral("/emby");
    const EmbyLogin login = co_await EmbyJellyfinClient::authenticate(server, QStringLiteral("demo"),
                                                                      QString(kDemoPassword));
    IptvProvider p;
    p.id = QStringLiteral("demo-emby");
    p.name = QStringLiteral("Demo library");
    p.kind = ProviderKind::emby;
    p.server = server;
    p.username = QStringLiteral("demo");
    p.token = login.accessToken;
    p.userId = login.userId;
    co_return p;
}

}  // namespace velmora::demo
