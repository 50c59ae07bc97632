#include "data/player/watching_events.h"

namespace velmora {

QString watchingActionName(WatchingAction action)
{
    switch (action) {
    case WatchingAction::start:
        return QStringLiteral("start");
    case WatchingAction::pause:
        return QStringLiteral("pause");
    case WatchingAction::resume:
        return QStringLiteral("resume");
    case WatchingAction::heartbeat:
        return QStringLiteral("heartbeat");
    case WatchingAction::stop:
        return QStringLiteral("stop");
    case WatchingAction::finish:
        return QStringLiteral("finish");
    }
    return QStringLiteral("stop");
}

WatchingAction closingAction(std::chrono::milliseconds duration, std::chrono::milliseconds position)
{
    constexpr std::chrono::milliseconds kFinishedMargin{30'000};
    if (duration.count() > 0 && position >= duration - kFinishedMargin)
        return WatchingAction::finish;
    return WatchingAction::stop;
}

WatchingEvents::Step WatchingEvents::playingChanged(bool playing)
{
    switch (m_state) {
    case State::notStarted:
        if (!playing)
            return {};
        m_state = State::started;
        return {WatchingAction::start, true};
    case State::started:
        return {playing ? WatchingAction::resume : WatchingAction::pause, false};
    case State::ended:
        return {};
    }
    return {};
}

std::optional<WatchingAction> WatchingEvents::heartbeatTick(bool playing) const
{
    if (m_state == State::started && playing)
        return WatchingAction::heartbeat;
    return std::nullopt;
}

WatchingAction WatchingEvents::dispose(std::chrono::milliseconds duration, std::chrono::milliseconds position)
{
    m_state = State::ended;
    return closingAction(duration, position);
}

}  // namespace velmora
