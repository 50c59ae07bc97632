#pragma once

// How a player holds its stream's lease: the full player, the mini player and every multi-view tile each
// own one holder. A brokered lease is kept alive by a heartbeat; when the heartbeat says the lease is
// gone the holder forgets it without a word and never acquires again by itself. Stopping or switching
// streams releases it.
//
//   StreamLeaseHolder m_lease{container};
//   const auto lease = co_await m_lease.acquire(channel, StreamKind::mini);   // capacity failures pass on
//   if (!lease) co_return;                                                      // stopped or switched meanwhile
//   player.open(lease->url);
//   ...
//   m_lease.release();                                                          // on stop

#include "data/broker/connection_broker.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

class StreamLeaseHolder : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHeartbeatPeriod{std::chrono::seconds(60)};

    explicit StreamLeaseHolder(ProviderContainer &container, std::chrono::milliseconds heartbeatPeriod = kHeartbeatPeriod,
                               QObject *parent = nullptr);
    // Releases the lease still held.
    ~StreamLeaseHolder() override;

    // Releases the lease held, then acquires one for the channel. None when release() or another acquire
    // came while it ran (the lease it got is released at once). A full pool fails with
    // ConnectionCapacityException, and nothing is held then.
    [[nodiscard]] QCoro::Task<std::optional<StreamLease>> acquire(Channel channel, StreamKind kind);
    // Stops the heartbeat and releases the lease held, without waiting for the account server.
    void release();

    // A lease on its way from one holder to another, with the broker that granted it.
    struct Held
    {
        StreamLease lease;
        std::shared_ptr<ConnectionBroker> broker;
    };
    // Lets go of the lease held without releasing it; none when nothing is held.
    [[nodiscard]] std::optional<Held> take();
    // Holds a lease another holder took, releasing the one held before; heartbeats a brokered one.
    void adopt(Held held);

    [[nodiscard]] const std::optional<StreamLease> &lease() const { return m_lease; }
    [[nodiscard]] bool isHeartbeating() const { return m_timer.isActive(); }

private:
    void beat();
    [[nodiscard]] QCoro::Task<> sendHeartbeat();
    // The container's broker when it has one ready (it sees the current sign-in), else the one that
    // granted the lease.
    [[nodiscard]] std::shared_ptr<ConnectionBroker> currentBroker() const;

    QPointer<ProviderContainer> m_container;
    std::shared_ptr<ConnectionBroker> m_broker;
    std::optional<StreamLease> m_lease;
    // Counts acquires and releases, so an answer for an older lease changes nothing.
    quint64 m_generation = 0;
    bool m_heartbeatPending = false;
    QTimer m_timer;
};

}  // namespace velmora
