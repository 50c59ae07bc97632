#pragma once

// One player page's picture-in-picture: whether the host supports it, whether the host plays for the page,
// and the page's stream around it. One viewer holds one connection: the page's engine lets go of the stream
// before the host is asked to start, and opens it again only once the host has let go (where the host
// stopped, or where it was when the start failed). The page owns it (a child), calls probe() once, toggle()
// from its button, end() before it changes what it plays, endPaused() when playback is to stop, and
// dispose() when it goes.
//
//   m_pip = new PipSession(*m_playback, this);
//   connect(m_pip, &PipSession::messageRequested, this, [this](const QString &t) { showSnackBar(this, t); });
//   m_watch.run(m_pip->toggle(resolvedUrl), ...);

#include "data/pip/pip_event.h"
#include "platform/net/cancel_token.h"

#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace velmora {

class PlaybackSession;

class PipSession : public QObject
{
    Q_OBJECT
public:
    // playback: the page's stream, which outlives this session.
    explicit PipSession(PlaybackSession &playback, QObject *parent = nullptr);
    ~PipSession() override;

    [[nodiscard]] bool isSupported() const { return m_supported; }  // the button shows only then
    [[nodiscard]] bool isActive() const { return m_active; }
    // From the press that starts it until the stream is the page's again.
    [[nodiscard]] bool isEngaged() const { return m_engaged; }
    [[nodiscard]] QString buttonLabel() const;

    // Asks the host once; a later answer for a gone session changes nothing.
    QCoro::Task<> probe();
    // Active: asks the host to stop (the state changes only when the host reports). Otherwise stops the
    // page's stream and starts the host on url where the stream stood, or explains why the stream cannot go
    // there. A press while a start is on its way does nothing. Never throws; failures become messageRequested.
    QCoro::Task<> toggle(QString url);
    // Ends the host's playback and runs then once the page's stream is back (at once when not engaged);
    // nothing runs once the session is disposed.
    void end(std::function<void()> then);
    // Ends the host's playback and leaves the page's stream closed and paused where the window stopped,
    // for the page's next play to open; nothing when not engaged.
    void endPaused();
    // Where the window stopped once the host says (none: it says nothing, in time or at all).
    using StoppedAt = std::function<void(std::optional<std::chrono::milliseconds>)>;
    // The page is going: a host playback asked for is stopped without waiting. While the window shows,
    // stoppedAt hears where it stopped, after this session has gone; else at once, with none.
    void dispose(StoppedAt stoppedAt = {});
    // How long a gone page's window may take to say where it stopped.
    static constexpr std::chrono::milliseconds kLastReportWait{10000};

Q_SIGNALS:
    void changed();                              // supported, active, engaged or the label changed
    void messageRequested(const QString &text);  // a snack bar for pip::kMessageDuration

private:
    QCoro::Task<> stopHost();
    void onEvent(const PipEvent &event);
    static void hearLastReport(StoppedAt stoppedAt);
    void setActive(bool active);
    // The host has let go: the page's stream opens again, at `at` or where it was, and whatever waited
    // for it runs.
    void giveBack(std::optional<std::chrono::milliseconds> at, bool play);

    PlaybackSession &m_playback;
    // Cancelled when the session goes: an answer still on its way would otherwise keep the probe waiting.
    CancelToken m_calls;
    std::function<void()> m_afterEnd;
    bool m_supported = false;
    bool m_active = false;
    bool m_engaged = false;
    // From the press until the host has answered the start.
    bool m_starting = false;
    // end() came; while starting, the start's answer stops the host.
    bool m_endWanted = false;
    // endPaused() came: the stream comes back closed.
    bool m_closeWhenBack = false;
    bool m_disposed = false;
};

}  // namespace velmora
