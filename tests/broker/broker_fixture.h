#pragma once

// Devices of one household on one fake account server: each device is a container with its own
// preferences and credentials (so its own device id), the given sources, and a settable clock.

#include "container_builder.h"
#include "data/account/auth/persisted_auth.h"
#include "data/account/auth/server_url_notifier.h"
#include "data/broker/connection_broker.h"
#include "fake_account_server.h"
#include "source_builder.h"
#include "task_wait.h"

#include <memory>

namespace velmora::test {

inline IptvProvider xtreamAccount(const QString &id, const QString &server, const QString &user, int limit = 5)
{
    return sources::xtream(id, server, user).password(QStringLiteral("pw-") + user).connectionLimit(limit);
}

inline Channel liveChannel(const QString &providerId, qint64 streamId, const QString &url = {})
{
    Channel c;
    c.id = providerId + QLatin1Char(':') + QString::number(streamId);
    c.providerId = providerId;
    c.name = QStringLiteral("Channel ") + QString::number(streamId);
    c.url = url.isEmpty() ? QStringLiteral("http://x.com/live/u/p/%1.ts").arg(streamId) : url;
    c.streamId = streamId;
    return c;
}

struct Device
{
    ContainerBuilder setup;
    std::shared_ptr<MemoryPrefStore> prefs = setup.prefs();
    std::shared_ptr<MemoryCredentialStore> credentials = setup.credentials();
    std::unique_ptr<ProviderContainer> container;

    Device(FakeAccountServer &server, const std::optional<QString> &userId, const QList<IptvProvider> &providers,
           std::shared_ptr<Clock> clock)
    {
        setup.withAccountServer(server).withSources(providers).withClock(std::move(clock));
        if (userId)
            setup.signedInAs(server, *userId);
        container = setup.build();
    }

    [[nodiscard]] std::shared_ptr<ConnectionBroker> broker() const
    {
        auto r = runTask(container->readAsync(connectionBrokerProvider));
        if (!r.ok())
            qFatal("no broker: %s", qPrintable(r.message()));
        return r.value();
    }
};

struct Household
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeAccountServer server;
    QString alice = server.addUser(QStringLiteral("alice@example.com"), QStringLiteral("pw-123456"));

    [[nodiscard]] std::unique_ptr<Device> device(const QList<IptvProvider> &providers, bool signedIn = true)
    {
        return std::make_unique<Device>(server, signedIn ? std::optional<QString>(alice) : std::nullopt, providers,
                                        clock);
    }
    // A live lease of another device on the account, expiring secondsLeft from now.
    void seedLease(const QString &poolKey, const QString &providerKey, int secondsLeft = 120)
    {
        const QDateTime expires = clock->now().toUTC().addSecs(secondsLeft);
        server.seed(kConnectionLeasesCollection, {{"owner", alice},
                                                  {"deviceId", "dev-other"},
                                                  {"poolKey", poolKey},
                                                  {"providerKey", providerKey},
                                                  {"expiresAt", expires.toString(Qt::ISODateWithMs)}});
    }
    [[nodiscard]] QList<QJsonObject> leases() const { return server.records(kConnectionLeasesCollection); }
    [[nodiscard]] qsizetype requestsTo(const QByteArray &method) const
    {
        qsizetype n = 0;
        for (const CapturedRequest &r : server.http().requests())
            if (r.method == method && r.path.startsWith(QStringLiteral("/api/collections/connection_leases/")))
                ++n;
        return n;
    }
};

}  // namespace velmora::test
