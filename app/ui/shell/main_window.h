#pragma once

// The main window refuses to close by itself: a close request first releases every media player, waits
// 1200 ms, then destroys the window. A second request while that runs does nothing.

#include <QMainWindow>

#include <QCoroTask>

namespace velmora {

class ProviderContainer;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The container's players are the ones a close releases; it must outlive the window.
    explicit MainWindow(ProviderContainer &container, QWidget *parent = nullptr);

    [[nodiscard]] bool isClosing() const { return m_closing; }

Q_SIGNALS:
    void closeSequenceStarted();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QCoro::Task<> onWindowClose();

    ProviderContainer &m_container;
    bool m_closing = false;
    bool m_mayClose = false;
};

}  // namespace velmora
