#pragma once

// Runs a task started from a widget for as long as the widget lives: a failure is handed to onFailure
// (with the failure's text) only while owner still exists; nothing touches owner after it is gone.

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

namespace velmora {

using FailureHandler = std::function<void(const QString &message)>;

void runBound(QObject *owner, QCoro::Task<> task, FailureHandler onFailure);

}  // namespace velmora
