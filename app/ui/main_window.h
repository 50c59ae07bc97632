#pragma once

// The main window refuses to close by itself: a close request first releases every media player, waits
// 1200 ms, then destroys the window. A second request while that runs does nothing.

#include <QMainWindow>

#include <QCoroTask>

namespace velmora {

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    [[nodiscard]] bool isClosing() const { return m_closing; }

Q_SIGNALS:
    void closeSequenceStarted();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QCoro::Task<> onWindowClose();

    bool m_closing = false;
    bool m_mayClose = false;
};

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
