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

}  // namespace velmora
