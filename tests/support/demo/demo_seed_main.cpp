// velmora_demo_seed <base URL> [--large]: adds the demo server's sources to the application's own
// provider list (preferences under $HOME, passwords in the keyring of the session), as a user adding
// them would. Sources already there are left as they are.

#include "demo_panel.h"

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

QCoro::Task<int> seed(ProviderContainer &container, QString base, bool large)
{
    QList<IptvProvider> wanted{
        panel(QStringLiteral("demo-xtream"), QStringLiteral("Demo panel"), base, demo::kDemoUser), playlist(base)};
    if (large)
        wanted.append(panel(QStringLiteral("demo-xtream-50k"), QStringLiteral("Demo panel (50,000 channels)"), base,
                            demo::kLargeUser));
    try {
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
    options.process(app);
    if (options.positionalArguments().size() != 1)
        options.showHelp(2);

    ProviderContainer container;
    int status = 1;
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(seed(container, options.positionalArguments().first(), options.isSet(QStringLiteral("large"))),
                       &app, [&](int result) {
                           status = result;
                           QCoreApplication::quit();
                       });
    });
    QCoreApplication::exec();
    return status;
}
