#include "platform/net/cancel_wait.h"

#include <QCoroTimer>
#include <QTimer>

namespace velmora {

QCoro::Task<> waitOrCancel(std::chrono::milliseconds interval, CancelToken cancel)
{
    if (cancel.isCancelled())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(cancel.signal().get(), &CancelSignal::fired, &timer, [&timer] { timer.start(0); });
    timer.start(interval);
    // The timer's own awaiter: a signal awaiter on QTimer::timeout binds a reference to its null private tag.
    co_await timer;
}

}  // namespace velmora
