#pragma once

// The host's end of "velmora/pip": plays a stream in a floating, always-on-top window with its own player
// and reports the window's life to the library (onWillStart, onDidStart, onDidStop with the position
// reached, onError). Headless (for CI) its player has null outputs and draws nothing into the window. One
// playback at a time; teardown ends it and may run any number of times, also on quit.

#include "platform/channel/method_channel.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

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

    void teardown();

    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] PipWindow *window() const { return m_window; }

private:
    void handle(const MethodCall &call, MethodReply reply);
    void start(const QString &target, qint64 positionMs, MethodReply reply);
    void stop(MethodReply reply);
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
    bool m_shown = false;
    // Tells a delayed step of an earlier playback from one of the current.
    quint64 m_playback = 0;
};

}  // namespace velmora::host
