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
    // a gate) must not open the same approval twice. None when the host has none, or cannot be asked.
    [[nodiscard]] QCoro::Task<std::optional<QString>> takeInitialLink();

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    // Both live under the application object, which deletes the messenger first.
    QPointer<ChannelMessenger> m_messenger;
    MethodChannel m_channel;
    bool m_initialTaken = false;
};

}  // namespace velmora
