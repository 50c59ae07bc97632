#pragma once

// "The application came back to the foreground" on a desktop: it became active after it was inactive or
// hidden. Switching between windows does that all the time, so a return counts at most once a minute
// (and not in the first minute, which start-up already covers).
//
//   connect(&AppForeground::instance(), &AppForeground::resumed, this, [this] { refresh(); });

#include <QObject>

#include <chrono>
#include <functional>

namespace velmora {

class AppForeground : public QObject
{
    Q_OBJECT
public:
    using Now = std::function<qint64()>;   // monotonic milliseconds

    static constexpr std::chrono::milliseconds kMinimumGap{60'000};

    // The process-wide one, following the application's state.
    static AppForeground &instance();

    explicit AppForeground(Now now, QObject *parent = nullptr);

    // What the application reports; public so tests can drive it.
    void applicationStateChanged(Qt::ApplicationState state);

Q_SIGNALS:
    void resumed();

private:
    Now m_now;
    qint64 m_lastResumeMs;
    bool m_active = true;
};

}  // namespace velmora
