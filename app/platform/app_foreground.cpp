#include "platform/app_foreground.h"

#include <QElapsedTimer>
#include <QGuiApplication>

namespace velmora {

AppForeground &AppForeground::instance()
{
    static AppForeground *shared = [] {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        auto *foreground = new AppForeground([timer] { return timer->elapsed(); }, qApp);
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, foreground,
                         &AppForeground::applicationStateChanged);
        return foreground;
    }();
    return *shared;
}

AppForeground::AppForeground(Now now, QObject *parent)
    : QObject(parent)
    , m_now(std::move(now))
    , m_lastResumeMs(m_now())
{
}

void AppForeground::applicationStateChanged(Qt::ApplicationState state)
{
    const bool active = state == Qt::ApplicationActive;
    const bool returned = active && !m_active;
    m_active = active;
    if (!returned)
        return;
    const qint64 now = m_now();
    if (now - m_lastResumeMs < kMinimumGap.count())
        return;
    m_lastResumeMs = now;
    Q_EMIT resumed();
}

}  // namespace velmora
