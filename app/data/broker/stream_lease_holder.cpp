#include "data/broker/stream_lease_holder.h"

namespace velmora {

StreamLeaseHolder::StreamLeaseHolder(ProviderContainer &container, std::chrono::milliseconds heartbeatPeriod,
                                     QObject *parent)
    : QObject(parent)
    , m_container(&container)
{
    m_timer.setInterval(heartbeatPeriod);
    connect(&m_timer, &QTimer::timeout, this, &StreamLeaseHolder::beat);
}

StreamLeaseHolder::~StreamLeaseHolder()
{
    release();
}

QCoro::Task<std::optional<StreamLease>> StreamLeaseHolder::acquire(Channel channel, StreamKind kind)
{
    release();
    const quint64 generation = m_generation;
    const QPointer<StreamLeaseHolder> self(this);
    const QPointer<ProviderContainer> container = m_container;
    if (!container)
        throw ProgrammingError(QStringLiteral("A stream lease was asked for after its state container went"));
    const std::shared_ptr<ConnectionBroker> broker = co_await container->readAsync(connectionBrokerProvider);
    const StreamLease lease = co_await broker->acquire(std::move(channel), kind);
    if (!self || self->m_generation != generation) {
        [[maybe_unused]] auto dropped = broker->release(lease);
        co_return std::nullopt;
    }
    m_broker = broker;
    m_lease = lease;
    if (lease.brokered)
        m_timer.start();
    co_return lease;
}

void StreamLeaseHolder::release()
{
    ++m_generation;
    m_timer.stop();
    if (!m_lease)
        return;
    const StreamLease lease = *std::exchange(m_lease, std::nullopt);
    const std::shared_ptr<ConnectionBroker> broker = currentBroker();
    m_broker.reset();
    if (broker)
        [[maybe_unused]] auto released = broker->release(lease);
}

std::optional<StreamLeaseHolder::Held> StreamLeaseHolder::take()
{
    ++m_generation;
    m_timer.stop();
    if (!m_lease)
        return std::nullopt;
    return Held{*std::exchange(m_lease, std::nullopt), std::exchange(m_broker, nullptr)};
}

void StreamLeaseHolder::adopt(Held held)
{
    release();
    m_broker = std::move(held.broker);
    m_lease = std::move(held.lease);
    if (m_lease->brokered)
        m_timer.start();
}

void StreamLeaseHolder::beat()
{
    // One heartbeat at a time: a slow answer must not pile up behind a short period.
    if (m_lease && !m_heartbeatPending)
        [[maybe_unused]] auto running = sendHeartbeat();
}

QCoro::Task<> StreamLeaseHolder::sendHeartbeat()
{
    const QPointer<StreamLeaseHolder> self(this);
    const quint64 generation = m_generation;
    const StreamLease lease = *m_lease;
    const std::shared_ptr<ConnectionBroker> broker = currentBroker();
    if (!broker)
        co_return;
    m_heartbeatPending = true;
    bool alive = true;
    try {
        alive = co_await broker->heartbeat(lease);
    } catch (...) {
        // The broker answers every failure itself; anything else is no reason to drop the stream.
    }
    if (!self)
        co_return;
    m_heartbeatPending = false;
    if (!alive && m_generation == generation && m_lease) {
        m_timer.stop();
        m_lease.reset();
        m_broker.reset();
    }
}

std::shared_ptr<ConnectionBroker> StreamLeaseHolder::currentBroker() const
{
    if (m_container) {
        const AsyncValue<std::shared_ptr<ConnectionBroker>> current = m_container->read(connectionBrokerProvider);
        if (const auto *broker = current.valueOrNull(); broker && *broker)
            return *broker;
    }
    return m_broker;
}

}  // namespace velmora
