#pragma once

// The one source of "now" for logic that depends on time, so tests can set it.

#include <QDateTime>

#include <memory>
#include <optional>

namespace velmora {

class Clock
{
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual qint64 nowMs() const;   // epoch milliseconds
    [[nodiscard]] QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

    [[nodiscard]] static std::shared_ptr<Clock> system();
};

// A clock that stands still until a test moves it.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(qint64 epochMs = 1'700'000'000'000) : m_nowMs(epochMs) {}
    [[nodiscard]] qint64 nowMs() const override { return m_nowMs; }
    void set(qint64 epochMs) { m_nowMs = epochMs; }
    void set(const QDateTime &time) { m_nowMs = time.toMSecsSinceEpoch(); }
    void advance(qint64 ms) { m_nowMs += ms; }

private:
    qint64 m_nowMs;
};

}  // namespace velmora
