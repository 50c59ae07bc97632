#pragma once

// One player page's picture-in-picture state: whether the host supports it, whether the host is playing
// for us, and what the page must do when the host reports. The page owns it (a child), calls probe() once,
// toggle() from its button and dispose() when it goes; it reacts to the signals, which only fire while the
// session (and so the page) lives.
//
//   connect(m_pip, &PipSession::pauseRequested, player, &MediaPlayer::pause);
//   connect(m_pip, &PipSession::resumeRequested, this, [this](qint64 ms) { seek(ms); play(); });
//   connect(m_pip, &PipSession::messageRequested, this, [this](const QString &t) { showSnackBar(this, t); });
//   m_watch.run(m_pip->toggle(resolvedUrl, positionMs), ...);

#include "data/pip/pip_event.h"
#include "platform/net/cancel_token.h"

#include <QObject>

#include <QCoroTask>

namespace velmora {

class PipSession : public QObject
{
    Q_OBJECT
public:
    explicit PipSession(QObject *parent = nullptr);
    ~PipSession() override;

    [[nodiscard]] bool isSupported() const { return m_supported; }  // the button shows only then
    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] QString buttonLabel() const;

    // Asks the host once; a later answer for a gone session changes nothing.
    QCoro::Task<> probe();
    // Active: asks the host to stop (the state changes only when the host reports). Otherwise starts the
    // host on url at positionMs, or explains why the stream cannot go there. Never throws; failures become
    // messageRequested.
    QCoro::Task<> toggle(QString url, qint64 positionMs);
    // The page is going: a running host playback is stopped without waiting.
    void dispose();

Q_SIGNALS:
    void changed();                       // supported, active or the label changed
    void pauseRequested();                // the host takes over
    void resumeRequested(qint64 positionMs);  // seek there and play
    void messageRequested(const QString &text);  // a snack bar for pip::kMessageDuration

private:
    void onEvent(const PipEvent &event);
    void setActive(bool active);

    // Cancelled when the session goes: an answer still on its way would otherwise keep the probe waiting.
    CancelToken m_calls;
    bool m_supported = false;
    bool m_active = false;
    bool m_disposed = false;
};

}  // namespace velmora
