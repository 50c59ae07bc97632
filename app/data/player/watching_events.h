#pragma once

// Which watching event the player sends when: "start" on the first playing report, then "pause" and
// "resume" as playback stops and goes on, a "heartbeat" each minute while playing, and at disposal "stop"
// (or "finish" near a known end), also when "start" never went. After disposal nothing else goes.

#include <QString>

#include <chrono>
#include <optional>

namespace velmora {

enum class WatchingAction { start, pause, resume, heartbeat, stop, finish };

// The action's name in the watching-event record.
[[nodiscard]] QString watchingActionName(WatchingAction action);

// "finish" when the duration is known and the position lies within 30 s of its end, else "stop".
[[nodiscard]] WatchingAction closingAction(std::chrono::milliseconds duration, std::chrono::milliseconds position);

class WatchingEvents
{
public:
    static constexpr std::chrono::seconds kHeartbeatPeriod{60};

    struct Step
    {
        std::optional<WatchingAction> send;
        bool restartHeartbeat = false;  // cancel the heartbeat timer and start a new one
    };

    [[nodiscard]] Step playingChanged(bool playing);
    [[nodiscard]] std::optional<WatchingAction> heartbeatTick(bool playing) const;
    // The last event; afterwards every other call answers nothing.
    [[nodiscard]] WatchingAction dispose(std::chrono::milliseconds duration, std::chrono::milliseconds position);

    [[nodiscard]] bool started() const { return m_state == State::started; }
    [[nodiscard]] bool ended() const { return m_state == State::ended; }

private:
    enum class State { notStarted, started, ended };
    State m_state = State::notStarted;
};

}  // namespace velmora
