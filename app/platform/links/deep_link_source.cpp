#include "platform/links/deep_link_source.h"

#include <QCoreApplication>
#include <QPointer>

namespace velmora {

DeepLinkSource &DeepLinkSource::instance()
{
    static DeepLinkSource *source = new DeepLinkSource(ChannelMessenger::instance(), QCoreApplication::instance());
    return *source;
}

DeepLinkSource::DeepLinkSource(ChannelMessenger &messenger, QObject *parent)
    : QObject(parent)
    , m_messenger(&messenger)
    , m_channel(QStringLiteral("velmora/links"), ChannelSide::Library, messenger)
{
    m_channel.setMethodCallHandler([this](const MethodCall &call, MethodReply reply) {
        if (call.method != QLatin1String("onLink")) {
            reply.notImplemented();
            return;
        }
        reply.success();
        if (const QString *url = call.arguments.entry(QStringLiteral("url")).text(); url && !url->isEmpty())
            Q_EMIT linkReceived(*url);
    });
}

DeepLinkSource::~DeepLinkSource()
{
    m_gone.cancel();
    if (m_messenger)
        m_channel.setMethodCallHandler({});
}

QCoro::Task<std::optional<QString>> DeepLinkSource::takeInitialLink()
{
    if (m_initialTaken)
        co_return std::nullopt;
    m_initialTaken = true;
    const QPointer<DeepLinkSource> self(this);
    try {
        const ChannelValue link = co_await m_channel.invokeMethod(QStringLiteral("getInitialLink"), {}, m_gone);
        if (!self)
            co_return std::nullopt;
        if (const QString *text = link.text(); text && !text->isEmpty())
            co_return *text;
    } catch (...) {
        // No host on the channel (a test, a library run on its own): there is no launch link.
    }
    co_return std::nullopt;
}

}  // namespace velmora
