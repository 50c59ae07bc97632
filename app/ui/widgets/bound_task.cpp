#include "ui/widgets/bound_task.h"

#include "platform/state/async_value.h"

#include <QPointer>

namespace velmora {

namespace {

QCoro::Task<> driveBound(QPointer<QObject> owner, QCoro::Task<> task, FailureHandler onFailure)
{
    QString failure;
    try {
        co_await std::move(task);
        co_return;
    } catch (...) {
        failure = failureMessage(std::current_exception());
    }
    if (owner && onFailure)
        onFailure(failure);
}

}  // namespace

void runBound(QObject *owner, QCoro::Task<> task, FailureHandler onFailure)
{
    // The driver runs on by itself; its Task handle is not needed to keep it going.
    auto driver = driveBound(QPointer<QObject>(owner), std::move(task), std::move(onFailure));
    Q_UNUSED(driver);
}

}  // namespace velmora
