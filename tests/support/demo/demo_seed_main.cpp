// velmora_demo_seed <base URL> [--large] [--account URL] [--fresh] [--profiles]: adds the demo server's sources (panel,
// playlist, Emby and Plex libraries) to the application's own provider list (preferences under $HOME,
// passwords in the keyring of the session), as a user adding them would, and points the account server URL
// at the demo account server (else at the demo server, for its update offer). Sources already there are left
// as they are; --fresh adds none.
// --profiles adds two profiles to the built-in one, "Kids" behind a PIN. The demo Plex account is linked.

#include "demo_library_source.h"
#include "demo_lineup.h"
#include "demo_media_servers.h"
#include "demo_offline.h"
#include "demo_panel.h"
#include "demo_plex_link.h"
#include "demo_profiles.h"

#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "data/player/channel_track_overrides_notifier.h"
#include "data/account/auth/server_url_notifier.h"
#include "data/sources/providers_notifier.h"
#include "platform/state/provider_container.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

#include <cstdio>

namespace {

using namespace velmora;

IptvProvider panel(const QString &id, const QString &name, const QString &base, QLatin1StringView user)
{
    IptvProvider p;
    p.id = id;
    p.name = name;
    p.kind = ProviderKind::xtream;
    p.server = base;
    p.username = QString(user);
    p.password = QString(demo::kDemoPassword);
    p.connectionLimit = 2;
    return p;
}

IptvProvider playlist(const QString &base)
{
    IptvProvider p;
    p.id = QStringLiteral("demo-m3u");
    p.name = QStringLiteral("Demo playlist");
    p.kind = ProviderKind::m3u;
    p.m3uUrl = base + QStringLiteral("/playlist.m3u");
    return p;
}

// The demo server's Plex Media Server, as a Plex sign-in adding its one server would leave it.
IptvProvider plexLibrary(const QString &base)
{
    IptvProvider p;
    p.id = QStringLiteral("demo-plex");
    p.name = QStringLiteral("Plex – Velmora Demo");
    p.kind = ProviderKind::plex;
    p.server = base + QStringLiteral("/plex");
    p.username = QStringLiteral("demo");
    p.token = QString(demo::kDemoPlexToken);
    p.plexMachineId = test::FakePlexServer::kMachineId;
    return p;
}

// A few favourites, recently played channels and remembered tracks, so the live home's rows and the
// overrides list have something to show; only into empty lists.
QCoro::Task<> seedPersonal(ProviderContainer &container)
{
    QStringList withGuide;
    for (const demo::DemoChannel &c : demo::smallLineup().channels) {
        if (!c.epgId.isEmpty())
            withGuide << QStringLiteral("demo-xtream:%1").arg(c.streamId);
    }
    if ((co_await container.readAsync(favoritesProvider)).isEmpty()) {
        for (const QString &id : withGuide.mid(0, 5))
            co_await container.notifier(favoritesProvider)->toggle(id);
    }
    if ((co_await container.readAsync(recentsProvider)).isEmpty()) {
        for (const QString &id : withGuide.mid(6, 3))
            co_await container.notifier(recentsProvider)->push(id);
    }
    if ((co_await container.readAsync(channelTrackOverridesProvider)).isEmpty() && withGuide.size() > 2) {
        auto overrides = container.notifier(channelTrackOverridesProvider);
        // Named values: GCC 12 mis-builds braced temporaries inside a co_await.
        const QList<QPair<QString, ChannelTrackOverride>> entries{
            {withGuide[0], ChannelTrackOverride{QStringLiteral("eng"), QStringLiteral("off")}},
            {withGuide[2], ChannelTrackOverride{QStringLiteral("fra"), std::nullopt}},
            {QStringLiteral("demo-xtream:vod:5004"), ChannelTrackOverride{std::nullopt, QStringLiteral("eng")}},
            {QStringLiteral("demo-xtream:episode:700112"),
             ChannelTrackOverride{QStringLiteral("deu"), QStringLiteral("deu")}}};
        for (const auto &[id, entry] : entries)
            co_await overrides->set(id, entry);
    }
}

QCoro::Task<int> seed(ProviderContainer &container, QString base, bool large, QString account, bool fresh,
                     bool profiles)
{
    if (fresh) {
        co_await container.notifier(serverUrlProvider)->set(account.isEmpty() ? base : account);
        co_return 0;
    }
    QList<IptvProvider> wanted{
        panel(QStringLiteral("demo-xtream"), QStringLiteral("Demo panel"), base, demo::kDemoUser), playlist(base)};
    if (large)
        wanted.append(panel(QStringLiteral("demo-xtream-50k"), QStringLiteral("Demo panel (50,000 channels)"), base,
                            demo::kLargeUser));
    try {
        // With the library, "/" is the library hub.
        wanted.append(co_await demo::demoLibrarySource(base));
        wanted.append(plexLibrary(base));
        const SourceList present = co_await container.readAsync(providersProvider);
        auto notifier = container.notifier(providersProvider);
        for (const IptvProvider &source : wanted) {
            const bool known = std::any_of(present.begin(), present.end(), [&](const auto &p) {
                return ProvidersNotifier::deduplicationKey(*p) == ProvidersNotifier::deduplicationKey(source);
            });
            if (known)
                continue;
            co_await notifier->add(source);
            std::printf("added %s\n", qPrintable(source.name));
        }
        const SourceList stored = co_await container.readAsync(providersProvider);
        std::printf("%lld sources stored\n", static_cast<long long>(stored.size()));
        co_await seedPersonal(container);
        co_await demo::linkDemoPlexAccount(container);
        co_await demo::seedOffline(container, base);
        if (profiles)
            co_await demo::seedProfiles(container);
        // Without the demo account, the demo server stands in for the account server's update offer.
        const auto serverUrl = container.notifier(serverUrlProvider);
        co_await serverUrl->set(account.isEmpty() ? base : account);
        co_return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "velmora_demo_seed: %s\n", e.what());
        co_return 1;
    }
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The host program's names, so the settings and keyring entries are the application's own.
    QCoreApplication::setApplicationName(QStringLiteral("Velmorane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velmorane"));
    QCommandLineParser options;
    options.addHelpOption();
    options.addPositionalArgument(QStringLiteral("base"), QStringLiteral("The demo server's base URL."));
    options.addOption({QStringLiteral("large"), QStringLiteral("Also add the 50,000-channel account.")});
    options.addOption({QStringLiteral("account"), QStringLiteral("The demo account server's URL."), QStringLiteral("url")});
    options.addOption({QStringLiteral("fresh"), QStringLiteral("Add no sources, as on a first start.")});
    options.addOption({QStringLiteral("profiles"), QStringLiteral("Also add two profiles, one behind a PIN.")});
    options.process(app);
    if (options.positionalArguments().size() != 1)
        options.showHelp(2);

    ProviderContainer container;
    int status = 1;
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(seed(container, options.positionalArguments().first(), options.isSet(QStringLiteral("large")),
                            options.value(QStringLiteral("account")), options.isSet(QStringLiteral("fresh")),
                            options.isSet(QStringLiteral("profiles"))),
                       &app, [&](int result) {
                           status = result;
                           QCoreApplication::quit();
                       });
    });
    QCoreApplication::exec();
    return status;
}
