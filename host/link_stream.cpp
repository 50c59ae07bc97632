/*
 * Decides which texts count as links and passes them to the library over a method channel. The
 * initial link waits until the library asks for it, while add() pushes each later one at once,
 * first to the host through the signal, then over the channel. The channel handler captures this,
 * so the destructor swaps it for an empty one.
 */
#include "link_stream.h"

#include <QStringList>
#include <QUrl>

namespace velmora::host {

QString LinkStream::initialLinkOf(const QStringList &arguments)
{
    // Argument 0 is the program, so only the argument right after it is considered.
    if (arguments.size() < 2 || !isLink(arguments.at(1)))
        return {};
    return arguments.at(1);
}

bool LinkStream::isLink(const QString &text)
{
    // Web links too: a phone's camera opens the pairing page's address, which the system hands to us.
    static const QStringList schemes = {QStringLiteral("velmora"), QStringLiteral("https"), QStringLiteral("http")};
    const QUrl url(text, QUrl::StrictMode);
    // A bare example.com/pair can parse as a relative URL, but its scheme is empty and it is
    // refused here.
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

LinkStream::LinkStream(QString initialLink, ChannelMessenger &messenger, QObject *parent)
    : QObject(parent)
    , m_initialLink(std::move(initialLink))
    , m_channel(QStringLiteral("velmora/links"), ChannelSide::Host, messenger)
{
    m_channel.setMethodCallHandler([this](const MethodCall &call, MethodReply reply) {
        if (call.method == QLatin1String("getInitialLink"))
            reply.success(m_initialLink.isEmpty() ? ChannelValue() : ChannelValue(m_initialLink));
        else
            reply.notImplemented();
    });
}

LinkStream::~LinkStream()
{
    m_channel.setMethodCallHandler({});
}

void LinkStream::add(const QString &link)
{
    if (!isLink(link))
        return;
    Q_EMIT linkReceived(link);
    m_channel.notify(QStringLiteral("onLink"), ChannelMap{{QStringLiteral("url"), link}});
}

}  // namespace velmora::host
