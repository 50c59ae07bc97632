#include "pip_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora::host {

namespace {

constexpr QSize kSize(480, 270);
constexpr int kMargin = 24;

}  // namespace

PipWindow::PipWindow(QWidget *nearWindow)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::Tool)
    , m_surface(new QWidget(this))
    , m_nearWindow(nearWindow)
{
    setWindowTitle(QStringLiteral("Picture-in-Picture"));
    // The main window alone decides when the application ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_surface->setAttribute(Qt::WA_NativeWindow);
    m_surface->setAttribute(Qt::WA_DontCreateNativeAncestors);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    resize(kSize);
}

quint64 PipWindow::surfaceId()
{
    return quint64(m_surface->winId());
}

void PipWindow::present()
{
    QScreen *screen = m_nearWindow ? m_nearWindow->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.right() - width() - kMargin, area.bottom() - height() - kMargin);
    }
    show();
    raise();
}

void PipWindow::closeEvent(QCloseEvent *event)
{
    // The controller hides and deletes the window itself; a close from outside is the user's.
    event->ignore();
    Q_EMIT closedByUser();
}

}  // namespace velmora::host
