#pragma once

// What the host hangs on the library's main window: the picture-in-picture controller (owned by the
// window, so it and its floating window go when the window goes), the end of the application when the
// window goes, and the links handed over by later processes, which bring the window to the front.

#include "pip_controller.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace velmora::host {

class LinkStream;

class HostShell : public QObject
{
    Q_OBJECT
public:
    // headless: the controller plays with null outputs (the offscreen platform has nothing to draw on).
    HostShell(LinkStream &links, bool headless, QObject *parent = nullptr);
    ~HostShell() override;

    void attach(QWidget *mainWindow);
    [[nodiscard]] PipController *pipController() const { return m_pip; }

    // The C hook of the library's entry; context is the HostShell.
    static void onWindowReady(QWidget *window, void *context);

private:
    LinkStream &m_links;
    bool m_headless;
    QPointer<QWidget> m_window;
    QPointer<PipController> m_pip;
};

}  // namespace velmora::host
