#include "host_shell.h"

#include "link_stream.h"
#include "pip_controller.h"

#include <QCoreApplication>
#include <QWidget>

namespace velmora::host {

HostShell::HostShell(LinkStream &links, bool headless, QObject *parent)
    : QObject(parent)
    , m_links(links)
    , m_headless(headless)
{
    connect(&m_links, &LinkStream::linkReceived, this, [this] {
        if (!m_window)
            return;
        m_window->raise();
        m_window->activateWindow();
    });
}

HostShell::~HostShell() = default;

void HostShell::attach(QWidget *mainWindow)
{
    m_window = mainWindow;
    delete m_pip.data();
    m_pip = new PipController(mainWindow, m_headless, ChannelMessenger::instance(), mainWindow);
    // The window goes only after the library's close sequence; then the application ends, whatever other
    // window (the floating one) is still open.
    connect(mainWindow, &QObject::destroyed, this, [] { QCoreApplication::exit(0); });
}

void HostShell::onWindowReady(QWidget *window, void *context)
{
    static_cast<HostShell *>(context)->attach(window);
}

}  // namespace velmora::host
