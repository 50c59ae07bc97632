#pragma once

// Which Xtream account a stream's URL carries, within every account's connection limit. Accounts on one
// server form a pool; while signed in, every stream holds a lease record in "connection_leases" on the
// account server, so all signed-in devices of the household count the same slots. The account server
// never blocks playback: each acquire, heartbeat and release gets 900 ms in all, and every failure but a
// full pool falls back to an uncoordinated lease on the channel's own account.
//
//   const StreamLease lease = co_await broker->acquire(channel, StreamKind::live);   // may throw capacity
//   player.open(lease.url);
//   if (lease.brokered) every 60 s: if (!co_await broker->heartbeat(lease)) forget it;
//   co_await broker->release(lease);                                                  // on stop or switch

#include "data/account/sync/sync_repo.h"
#include "data/broker/connection_capacity_exception.h"
#include "platform/install_id.h"
#include "data/broker/stream_lease.h"
#include "data/channel.h"
#include "data/sources/providers_notifier.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "platform/state/state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

inline const QString kConnectionLeasesCollection = QStringLiteral("connection_leases");

class ConnectionBroker
{
public:
    static constexpr std::chrono::milliseconds kServerBudget{900};
    static constexpr std::chrono::seconds kLeaseLifetime{180};

    ConnectionBroker(SourceList providers, std::shared_ptr<SyncRepo> sync, QString deviceId,
                     std::shared_ptr<Clock> clock = Clock::system());

    [[nodiscard]] const SourceList &providers() const;
    [[nodiscard]] const QString &deviceId() const;

    // Fails with ConnectionCapacityException when every account of the pool is full, and with a
    // ProgrammingError when the channel's own Xtream account lacks its server, user name or password.
    [[nodiscard]] QCoro::Task<StreamLease> acquire(Channel channel, StreamKind kind) const;
    // False: the lease is gone (no id, signed out, the record no longer exists). True otherwise, also
    // after a passing failure, so a holder keeps its stream through an outage.
    [[nodiscard]] QCoro::Task<bool> heartbeat(StreamLease lease) const;
    // Never fails; an uncoordinated lease needs nothing.
    [[nodiscard]] QCoro::Task<> release(StreamLease lease) const;

private:
    struct Context;

    [[nodiscard]] static QCoro::Task<StreamLease> acquireLease(std::shared_ptr<const Context> context, Channel channel,
                                                               StreamKind kind);
    [[nodiscard]] static QCoro::Task<StreamLease> acquireCoordinated(std::shared_ptr<const Context> context,
                                                                     Channel channel, StreamKind kind,
                                                                     IptvProviderPtr provider, SourceList pool);
    [[nodiscard]] static QCoro::Task<QList<QJsonObject>> activeLeases(std::shared_ptr<RecordApiClient> client,
                                                                      QString poolKey, QDateTime now,
                                                                      RequestOptions options);

    [[nodiscard]] static QString normalizeServer(const IptvProvider &provider);
    [[nodiscard]] static QString poolKey(const IptvProvider &provider);
    [[nodiscard]] static SourceList poolFor(const IptvProvider &provider, const SourceList &providers);
    [[nodiscard]] static QString providerKey(const IptvProvider &provider);
    [[nodiscard]] static QString streamKey(const Channel &channel, const IptvProvider &provider);
    [[nodiscard]] static int connectionLimit(const IptvProvider &provider);
    // The channel's URL carrying the account's credentials; a ProgrammingError when the account lacks them.
    [[nodiscard]] static QString urlFor(const Channel &channel, const IptvProvider &account);
    // A catch-up start "YYYY-MM-DD:HH-MM" as its calendar fields, on no clock of this computer's: it is the
    // panel's wall clock, and goes back into the URL exactly as it came.
    [[nodiscard]] static std::optional<QDateTime> parseTimeshiftStart(const QString &text);

    // Shared with the calls still running, so the broker may be rebuilt meanwhile.
    std::shared_ptr<const Context> m_context;
};

// Rebuilt when the provider list or the account connection changes; leases handed out by an earlier
// broker stay valid, since heartbeat and release need only the lease id and the current sign-in.
extern const FutureProvider<std::shared_ptr<ConnectionBroker>> connectionBrokerProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<ConnectionBroker>);

}  // namespace velmora
