#pragma once

#include <QObject>

#include <QCoroTask>

#include <memory>

namespace velmora {

class ProviderContainer;
class TrackedPlayers;

// The application-exit hook: releases every media player, waits 1200 ms, then lets the application quit.
// The quit action (Ctrl+Q), the last window closing and SIGINT / SIGTERM all come through it. Installed
// once per process; it releases the players of the container it was installed with while that lives.
class AppExitHook : public QObject
{
    Q_OBJECT
public:
    static AppExitHook &install(ProviderContainer &container);
    [[nodiscard]] static bool isInstalled();

    QCoro::Task<> requestExit(int exitCode = 0);
    // requestExit for callers that do not wait: a failure on the way is logged, and the application quits all the same.
    void startExit(int exitCode = 0);

private:
    explicit AppExitHook(std::weak_ptr<TrackedPlayers> players);
    void watchSignals();

    std::weak_ptr<TrackedPlayers> m_players;
};

}  // namespace velmora
