#include "data/player/sleep_timer.h"

namespace velmora {

SleepTimer::SleepTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        Q_EMIT changed();
        Q_EMIT fired();
    });
}

void SleepTimer::set(std::optional<std::chrono::milliseconds> after)
{
    m_timer.stop();
    if (after) {
        m_deadline = QDeadlineTimer(*after, Qt::PreciseTimer);
        m_timer.start(*after);
    }
    Q_EMIT changed();
}

std::optional<std::chrono::milliseconds> SleepTimer::remaining() const
{
    if (!m_timer.isActive())
        return std::nullopt;
    return std::chrono::milliseconds(m_deadline.remainingTime());
}

}  // namespace velmora
