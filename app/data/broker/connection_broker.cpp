#include "data/broker/connection_broker.h"

#include "data/account/records/record_filter.h"

#include "platform/net/cancel_wait.h"
#include "platform/state/instantiate.h"

#include <QHash>
#include <QTimer>

namespace velmora {

namespace {

const QString kOwner = QStringLiteral("owner");
const QString kDeviceId = QStringLiteral("deviceId");
const QString kPoolKey = QStringLiteral("poolKey");
const QString kProviderKey = QStringLiteral("providerKey");
const QString kProviderClientId = QStringLiteral("providerClientId");
const QString kStreamKey = QStringLiteral("streamKey");
const QString kStreamKind = QStringLiteral("streamKind");
const QString kTitle = QStringLiteral("title");
const QString kHeartbeatAt = QStringLiteral("heartbeatAt");
const QString kExpiresAt = QStringLiteral("expiresAt");

// A late lease record may take a moment to land on a slow server; look for it a few times, then leave
// it to lapse.
constexpr std::chrono::milliseconds kLateLeaseLookups[] = {std::chrono::milliseconds(0), std::chrono::seconds(1),
                                                           std::chrono::seconds(4)};

QString isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// One budget for a whole exchange: each request's own time-outs, and a deadline that aborts whatever is
// still pending when the budget runs out.
RequestOptions withinBudget()
{
    CancelToken deadline;
    QTimer::singleShot(ConnectionBroker::kServerBudget, Qt::PreciseTimer, deadline.signal().get(),
                       [deadline] { deadline.cancel(); });
    RequestOptions options;
    options.cancel = deadline;
    options.connectTimeout = ConnectionBroker::kServerBudget;
    options.sendTimeout = ConnectionBroker::kServerBudget;
    options.receiveTimeout = ConnectionBroker::kServerBudget;
    return options;
}

std::shared_ptr<RecordApiClient> signedInClient(const std::shared_ptr<SyncRepo> &sync)
{
    if (!sync || !sync->isSignedIn() || !sync->connection())
        return nullptr;
    return sync->connection()->sharedClient();
}

std::optional<QString> leaseId(const StreamLease &lease)
{
    if (!lease.id || lease.id->isEmpty())
        return std::nullopt;
    return lease.id;
}

// The create of an abandoned attempt was aborted, but the server may still have made the record; it
// must not hold a slot until it lapses. The record is found by what only this attempt wrote. Once the
// sign-in's connection is gone (another server, the application closing) the record is left to lapse:
// nothing would otherwise end this search while its waits run.
QCoro::Task<> deleteLateLease(std::shared_ptr<RecordApiClient> client, QString filter, CancelToken connectionGone)
{
    for (const std::chrono::milliseconds wait : kLateLeaseLookups) {
        if (wait.count() > 0)
            co_await waitOrCancel(wait, connectionGone);
        if (connectionGone.isCancelled())
            co_return;
        try {
            ListQuery query;
            query.filter = filter;
            const QList<QJsonObject> found = co_await client->getFullList(kConnectionLeasesCollection, query,
                                                                          withinBudget());
            for (const QJsonObject &record : found) {
                const QString id = record.value(QStringLiteral("id")).toString();
                if (!id.isEmpty())
                    co_await client->remove(kConnectionLeasesCollection, id, withinBudget());
            }
            if (!found.isEmpty())
                co_return;
        } catch (...) {
            // Try again later; at worst the record lapses.
        }
    }
}

}  // namespace

struct ConnectionBroker::Context
{
    SourceList providers;
    std::shared_ptr<SyncRepo> sync;
    QString deviceId;
    std::shared_ptr<Clock> clock;
};

ConnectionBroker::ConnectionBroker(SourceList providers, std::shared_ptr<SyncRepo> sync, QString deviceId,
                                   std::shared_ptr<Clock> clock)
    : m_context(std::make_shared<const Context>(
        Context{std::move(providers), std::move(sync), std::move(deviceId), std::move(clock)}))
{
}

const SourceList &ConnectionBroker::providers() const
{
    return m_context->providers;
}

const QString &ConnectionBroker::deviceId() const
{
    return m_context->deviceId;
}

QCoro::Task<StreamLease> ConnectionBroker::acquire(Channel channel, StreamKind kind) const
{
    return acquireLease(m_context, std::move(channel), kind);
}

QCoro::Task<StreamLease> ConnectionBroker::acquireLease(std::shared_ptr<const Context> context, Channel channel,
                                                        StreamKind kind)
{
    IptvProviderPtr provider;
    for (const IptvProviderPtr &candidate : context->providers) {
        if (candidate && candidate->id == channel.providerId) {
            provider = candidate;
            break;
        }
    }
    if (!provider || provider->kind != ProviderKind::xtream)
        co_return StreamLease{std::nullopt, channel.url, false};

    if (signedInClient(context->sync)) {
        try {
            SourceList pool = poolFor(*provider, context->providers);
            co_return co_await acquireCoordinated(context, channel, kind, provider, std::move(pool));
        } catch (const ConnectionCapacityException &) {
            throw;
        } catch (...) {
            // Slow, unreachable or refusing: play on the channel's own account, uncounted.
        }
    }
    co_return StreamLease{std::nullopt, urlFor(channel, *provider), false};
}

QCoro::Task<StreamLease> ConnectionBroker::acquireCoordinated(std::shared_ptr<const Context> context, Channel channel,
                                                              StreamKind kind, IptvProviderPtr provider,
                                                              SourceList pool)
{
    const std::shared_ptr<RecordApiClient> client = signedInClient(context->sync);
    if (!client)
        throw Exception(QStringLiteral("Not signed in to the account server"));
    const CancelToken connectionGone = context->sync->connection()->disposed();
    const RequestOptions budget = withinBudget();
    const QDateTime now = context->clock->now().toUTC();
    const QString nowText = isoUtc(now);
    const QString expiresText = isoUtc(now.addSecs(kLeaseLifetime.count()));
    const QString pool_key = poolKey(*provider);

    const QList<QJsonObject> leases = co_await activeLeases(client, pool_key, now, budget);
    QHash<QString, int> counts;
    for (const QJsonObject &lease : leases)
        ++counts[lease.value(kProviderKey).toString()];

    IptvProviderPtr chosen;
    double chosenLoad = 0;
    int chosenCount = 0;
    int capacity = 0;
    for (const IptvProviderPtr &account : pool) {
        const int limit = connectionLimit(*account);
        capacity += limit;
        const int count = counts.value(providerKey(*account), 0);
        if (count >= limit)
            continue;
        const double load = double(count) / double(limit);
        if (!chosen || load < chosenLoad || (load == chosenLoad && count < chosenCount)) {
            chosen = account;
            chosenLoad = load;
            chosenCount = count;
        }
    }
    if (!chosen) {
        throw ConnectionCapacityException(
            QStringLiteral("All %1 IPTV connections are in use. Stop playback on another device or add another "
                           "provider account.")
                .arg(capacity));
    }

    // Before the record: an account whose URL cannot be built must not hold a slot for nothing.
    const QString url = urlFor(channel, *chosen);
    const QString stream_key = streamKey(channel, *provider);
    const QJsonObject record{{kOwner, context->sync->userId().value_or(QString())},
                             {kDeviceId, context->deviceId},
                             {kPoolKey, pool_key},
                             {kProviderKey, providerKey(*chosen)},
                             {kProviderClientId, chosen->id},
                             {kStreamKey, stream_key},
                             {kStreamKind, streamKindName(kind)},
                             {kTitle, channel.name},
                             {kHeartbeatAt, nowText},
                             {kExpiresAt, expiresText}};
    if (budget.cancel && budget.cancel->isCancelled())
        throw Exception(QStringLiteral("The account server did not answer in time"));
    QJsonObject created;
    try {
        created = co_await client->create(kConnectionLeasesCollection, record, budget);
    } catch (const HttpException &failure) {
        if (failure.status() == 0) {
            const QString filter = buildFilter({{kDeviceId, FilterOp::Equal, context->deviceId},
                                                {kStreamKey, FilterOp::Equal, stream_key},
                                                {kProviderClientId, FilterOp::Equal, chosen->id},
                                                {kHeartbeatAt, FilterOp::Equal, nowText}});
            // Not awaited: the fallback lease goes out now.
            [[maybe_unused]] auto cleanup = deleteLateLease(client, filter, connectionGone);
        }
        throw;
    }
    co_return StreamLease{created.value(QStringLiteral("id")).toString(), url, true};
}

QCoro::Task<QList<QJsonObject>> ConnectionBroker::activeLeases(std::shared_ptr<RecordApiClient> client,
                                                               QString poolKey, QDateTime now, RequestOptions options)
{
    ListQuery query;
    query.filter = buildFilter({{kPoolKey, FilterOp::Equal, poolKey}, {kExpiresAt, FilterOp::Greater, isoUtc(now)}});
    co_return co_await client->getFullList(kConnectionLeasesCollection, query, std::move(options));
}

QCoro::Task<bool> ConnectionBroker::heartbeat(StreamLease lease) const
{
    const std::shared_ptr<const Context> context = m_context;
    const std::optional<QString> id = leaseId(lease);
    const std::shared_ptr<RecordApiClient> client = signedInClient(context->sync);
    if (!id || !client)
        co_return false;
    const QDateTime now = context->clock->now().toUTC();
    const QJsonObject renewed{{kHeartbeatAt, isoUtc(now)}, {kExpiresAt, isoUtc(now.addSecs(kLeaseLifetime.count()))}};
    try {
        co_await client->update(kConnectionLeasesCollection, *id, renewed, withinBudget());
    } catch (const HttpException &failure) {
        co_return failure.status() != 404;
    } catch (...) {
        co_return true;
    }
    co_return true;
}

QCoro::Task<> ConnectionBroker::release(StreamLease lease) const
{
    const std::shared_ptr<const Context> context = m_context;
    const std::optional<QString> id = leaseId(lease);
    const std::shared_ptr<RecordApiClient> client = signedInClient(context->sync);
    if (!id || !client)
        co_return;
    try {
        co_await client->remove(kConnectionLeasesCollection, *id, withinBudget());
    } catch (...) {
        // Whatever is left lapses on its own.
    }
}

const FutureProvider<std::shared_ptr<ConnectionBroker>> connectionBrokerProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<ConnectionBroker>> {
        SourceList providers = co_await ref.watchAsync(providersProvider);
        std::shared_ptr<SyncRepo> sync = co_await ref.watchAsync(syncRepoProvider);
        QString deviceId = co_await ref.watchAsync(installIdProvider);
        std::shared_ptr<Clock> clock = ref.read(clockProvider);
        co_return std::make_shared<ConnectionBroker>(std::move(providers), std::move(sync), std::move(deviceId),
                                                     std::move(clock));
    },
    {.name = "connectionBrokerProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<ConnectionBroker>);

}  // namespace velmora
