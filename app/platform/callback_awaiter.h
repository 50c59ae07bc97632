#pragma once

// Awaits a one-shot callback: the registration is handed the function to call with the value, and the
// coroutine resumes when it is called. QCoro's signal awaiter never resumed on a dialog's finished
// signal in this build (cause not found), and cannot answer for an object deleted without its signal.

#include <coroutine>
#include <functional>
#include <utility>

namespace velmora {

template<typename T>
class CallbackAwaiter
{
public:
    using Register = std::function<void(std::function<void(T)> done)>;

    explicit CallbackAwaiter(Register registration)
        : m_register(std::move(registration))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_register([this, handle](T value) {
            m_value = std::move(value);
            handle.resume();
        });
    }
    T await_resume() { return std::move(m_value); }

private:
    Register m_register;
    T m_value{};
};

}  // namespace velmora
