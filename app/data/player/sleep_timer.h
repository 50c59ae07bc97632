#pragma once

// The player's sleep timer: at most one pending deadline; setting a new one replaces it and counts from
// the moment it is set. It belongs to one player screen and ends with it.

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

namespace velmora {

class SleepTimer : public QObject
{
    Q_OBJECT
public:
    explicit SleepTimer(QObject *parent = nullptr);

    // Starts or replaces the timer; none cancels it.
    void set(std::optional<std::chrono::milliseconds> after);
    [[nodiscard]] bool isRunning() const { return m_timer.isActive(); }
    // Time left, or none without a timer.
    [[nodiscard]] std::optional<std::chrono::milliseconds> remaining() const;

Q_SIGNALS:
    // The deadline passed; the timer is already cleared.
    void fired();
    void changed();

private:
    QTimer m_timer;
    QDeadlineTimer m_deadline;
};

}  // namespace velmora
