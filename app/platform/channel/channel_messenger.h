#pragma once

// The in-process messenger between the application library and its host: each named channel has at most
// one handler per side. Calls, answers and notifications are all delivered queued, in the order they were
// sent, never from inside the sender's own call; a handler therefore always returns before its caller hears
// from it. Process-wide, on the UI thread.

#include "platform/channel/method_call.h"

#include <QHash>
#include <QObject>

namespace velmora {

enum class ChannelSide { Library, Host };

class ChannelMessenger : public QObject
{
    Q_OBJECT
public:
    // The one messenger both the library and the host use.
    static ChannelMessenger &instance();

    explicit ChannelMessenger(QObject *parent = nullptr);

    // An empty handler removes the side's handler.
    void setHandler(const QString &channel, ChannelSide side, MethodHandler handler);
    [[nodiscard]] bool hasHandler(const QString &channel, ChannelSide side) const;

    // Delivers call to the handler on side `to`; onAnswer (may be empty) hears its answer, or NoHandler when
    // that side has no handler at delivery time.
    void send(const QString &channel, ChannelSide to, MethodCall call, MethodReply::Send onAnswer);

private:
    void deliver(const QString &channel, ChannelSide to, const MethodCall &call, MethodReply::Send onAnswer);

    QHash<QString, MethodHandler> m_handlers[2];
};

}  // namespace velmora
