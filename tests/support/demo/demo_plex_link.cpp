/*
 * Stores the demo Plex token and e-mail through the application's own account notifier, unless the
 * stored account is already signed in.
 */
#include "demo_plex_link.h"

#include "demo_media_servers.h"

#include "data/servers/plex_account_notifier.h"

namespace velmora::demo {

QCoro::Task<> linkDemoPlexAccount(ProviderContainer &container)
{
    const PlexAccount account = co_await container.readAsync(plexAccountProvider);
    if (account.signedIn())
        co_return;
    co_await container.notifier(plexAccountProvider)->setToken(QString(kDemoPlexToken), QString(kDemoPlexEmail));
}

}  // namespace velmora::demo
