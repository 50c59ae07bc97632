#pragma once

// The host's end of "velmora/pip": plays a stream in a floating, always-on-top window with its own player
// and reports the window's life to the library (onWillStart, onDidStart, onDidStop with the position
// reached, onError). Headless (for CI) its player has null outputs and draws nothing into the window. One
// playback at a time; teardown ends it and may run any number of times, also on quit. The library plays the
// stream on the same connection slot before and after: the host answers "stop" and reports a stop or an
// error only once its player has let go of the stream, and opens a stream only once the one before is gone.

#include "platform/channel/method_channel.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace velmora::host {

class PipPlayer;
class PipWindow;

class PipController : public QObject
{
    Q_OBJECT
public:
    PipController(QWidget *rootView, bool headless, ChannelMessenger &messenger = ChannelMessenger::instance(),
                  QObject *parent = nullptr);
    ~PipController() override;

    // Ends the playback and waits for its player's core to go.
    void teardown();

    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] PipWindow *window() const { return m_window; }

private:
    void handle(const MethodCall &call, MethodReply reply);
    void start(const QString &target, qint64 positionMs, MethodReply reply);
    void stop(MethodReply reply);
    // Ends the playback; finished once its player's stream and connection are gone.
    [[nodiscard]] QFuture<void> endPlayback();
    // Runs step once gone has finished, while this controller lives.
    void afterwards(const QFuture<void> &gone, std::function<void()> step);
    void onSeekDone();
    void presentWindow();
    void onClosedByUser();
    void onFailed(const QString &message);
    [[nodiscard]] qint64 positionMs() const;

    QPointer<QWidget> m_rootView;
    bool m_headless;
    MethodChannel m_channel;
    PipPlayer *m_player = nullptr;
    PipWindow *m_window = nullptr;
    // The cores of ended playbacks, going down on workers.
    QList<QFuture<void>> m_releasing;
    // Every window not yet destroyed: one whose player let go may only be queued for deletion.
    QList<QPointer<PipWindow>> m_windows;
    bool m_shown = false;
    // Tells a delayed step of an earlier playback from one of the current.
    quint64 m_playback = 0;
};

}  // namespace velmora::host
