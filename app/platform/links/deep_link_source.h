#pragma once

// The links the host hands the application over the channel "velmora/links": the one it was started
// with ("getInitialLink", asked once per process) and every later one ("onLink" {"url": text}). The host
// passes on velmora, http and https links; which of them mean something is the listener's business.
//
//   connect(&DeepLinkSource::instance(), &DeepLinkSource::linkReceived, this, &Listener::handle);

#include "platform/channel/method_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace velmora {

class DeepLinkSource : public QObject
{
    Q_OBJECT
public:
    // The process-wide one, on the process-wide messenger.
    static DeepLinkSource &instance();

    explicit DeepLinkSource(ChannelMessenger &messenger = ChannelMessenger::instance(), QObject *parent = nullptr);
    ~DeepLinkSource() override;

    // The link the application was started with, the first time only: a listener made again later (after
    // a gate) must not open the same approval twice. None when the host has none, or cannot be asked, or
    // this source goes first.
    [[nodiscard]] QCoro::Task<std::optional<QString>> takeInitialLink();

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    // Both may go with the application object, in either order.
    QPointer<ChannelMessenger> m_messenger;
    MethodChannel m_channel;
    // Cancelled when this source goes: the host's answer may never be delivered then (its messenger may go
    // with it), and the wait would outlive everything.
    CancelToken m_gone;
    bool m_initialTaken = false;
};

}  // namespace velmora
