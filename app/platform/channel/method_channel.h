#pragma once

// One side's end of a named channel. invokeMethod asks the other side and gives its answer or throws
// ChannelError; notify sends a call whose answer nobody waits for. Both sides may hold an end of the same
// name at once; each end owns no state beyond its name, so it may be made wherever it is needed.
//
//   MethodChannel channel(QStringLiteral("velmora/pip"), ChannelSide::Library);
//   const ChannelValue supported = co_await channel.invokeMethod(QStringLiteral("isSupported"));

#include "platform/channel/channel_messenger.h"
#include "platform/net/cancel_token.h"

#include <QCoroTask>

#include <optional>

namespace velmora {

class MethodChannel
{
public:
    MethodChannel(QString name, ChannelSide side, ChannelMessenger &messenger = ChannelMessenger::instance());

    [[nodiscard]] const QString &name() const { return m_name; }

    // Installs (or, with an empty handler, removes) this side's handler of the channel.
    void setMethodCallHandler(MethodHandler handler) const;

    // A fired cancel ends the wait with ChannelError (code "CANCELLED"); the late answer is dropped.
    QCoro::Task<ChannelValue> invokeMethod(QString method, ChannelValue arguments = {},
                                           std::optional<CancelToken> cancel = std::nullopt) const;
    void notify(QString method, ChannelValue arguments = {}) const;

private:
    [[nodiscard]] ChannelSide otherSide() const;

    QString m_name;
    ChannelSide m_side;
    ChannelMessenger *m_messenger;
};

}  // namespace velmora
