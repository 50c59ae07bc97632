#pragma once

// Pushes to the account server are best effort: a failure, even one raised before the request starts,
// never undoes the local change that preceded it. This is the one place their failures are swallowed.

#include <QCoroTask>

namespace velmora {

[[nodiscard]] inline QCoro::Task<> bestEffort(QCoro::Task<> push)
{
    try {
        co_await std::move(push);
    } catch (...) {
    }
}

}  // namespace velmora
