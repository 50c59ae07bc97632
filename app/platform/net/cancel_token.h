#pragma once

// A token a caller keeps to cancel the requests it was given to. Copies share one state; cancelling is
// final.

#include <QObject>

#include <memory>

namespace velmora {

class CancelSignal : public QObject
{
    Q_OBJECT
public:
    bool cancelled = false;
Q_SIGNALS:
    void fired();
};

class CancelToken
{
public:
    CancelToken() : m_signal(std::make_shared<CancelSignal>()) {}

    void cancel() const
    {
        if (m_signal->cancelled)
            return;
        m_signal->cancelled = true;
        Q_EMIT m_signal->fired();
    }
    [[nodiscard]] bool isCancelled() const { return m_signal->cancelled; }
    [[nodiscard]] const std::shared_ptr<CancelSignal> &signal() const { return m_signal; }

private:
    std::shared_ptr<CancelSignal> m_signal;
};

}  // namespace velmora
