#pragma once

#include <QObject>

#include <QCoroTask>

namespace velmora {

// The application-exit hook: releases every media player, waits 1200 ms, then lets the application quit.
// The quit action (Ctrl+Q), the last window closing and SIGINT / SIGTERM all come through it. Installed
// once per process.
class AppExitHook : public QObject
{
    Q_OBJECT
public:
    static AppExitHook &install();
    [[nodiscard]] static bool isInstalled();

    QCoro::Task<> requestExit(int exitCode = 0);

private:
    AppExitHook();
    void watchSignals();
};

}  // namespace velmora
