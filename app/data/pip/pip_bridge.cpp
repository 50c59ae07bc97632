#include "data/pip/pip_bridge.h"

#include "platform/channel/channel_error.h"
#include "platform/channel/method_channel.h"

#include <QCoreApplication>

namespace velmora {

namespace {

bool s_handlersInstalled = false;

MethodChannel pipChannel()
{
    return MethodChannel(PipBridge::channelName(), ChannelSide::Library);
}

// The event for a host notification; nullopt for a method that adds none. Throws on malformed arguments.
std::optional<PipEvent> eventOf(const MethodCall &call)
{
    const ChannelValue &args = call.arguments;
    if (!args.isNull() && !args.map())
        throw ProgrammingError(QStringLiteral("arguments of %1 are not a map").arg(call.method));
    if (call.method == QLatin1String("onWillStart"))
        return PipEvent{PipEventKind::willStart, 0, std::nullopt};
    if (call.method == QLatin1String("onDidStart"))
        return PipEvent{PipEventKind::didStart, 0, std::nullopt};
    if (call.method == QLatin1String("onDidStop")) {
        const ChannelValue position = args.entry(QStringLiteral("positionMs"));
        if (!position.isNull() && !position.toInt())
            throw ProgrammingError(QStringLiteral("positionMs is not an integer"));
        return PipEvent{PipEventKind::didStop, position.toInt().value_or(0), std::nullopt};
    }
    if (call.method == QLatin1String("onError")) {
        const ChannelValue message = args.entry(QStringLiteral("message"));
        if (!message.isNull() && !message.text())
            throw ProgrammingError(QStringLiteral("message is not text"));
        return PipEvent{PipEventKind::error, 0, message.text() ? *message.text() : QString()};
    }
    return std::nullopt;
}

}  // namespace

const QString &PipBridge::channelName()
{
    static const QString name = QStringLiteral("velmora/pip");
    return name;
}

PipEvents &PipBridge::events()
{
    ensureHandlers();
    static PipEvents *source = new PipEvents(QCoreApplication::instance());
    return *source;
}

void PipBridge::ensureHandlers()
{
    if (s_handlersInstalled)
        return;
    s_handlersInstalled = true;
    pipChannel().setMethodCallHandler([](const MethodCall &call, MethodReply reply) {
        std::optional<PipEvent> event;
        try {
            event = eventOf(call);
        } catch (const ProgrammingError &error) {
            reply.error(QStringLiteral("BAD_ARGS"), error.message());
            return;
        }
        reply.success();
        if (event) {
            PipEvents *source = &events();
            QMetaObject::invokeMethod(
                source, [source, value = *event] { Q_EMIT source->event(value); }, Qt::QueuedConnection);
        }
    });
}

QCoro::Task<bool> PipBridge::isSupported(std::optional<CancelToken> cancel)
{
    const MethodChannel channel = pipChannel();
    try {
        const ChannelValue answer =
            co_await channel.invokeMethod(QStringLiteral("isSupported"), {}, std::move(cancel));
        co_return answer.toBool().value_or(false);
    } catch (const ChannelError &) {
        co_return false;
    }
}

QCoro::Task<> PipBridge::start(qint64 positionMs, QString url)
{
    ensureHandlers();
    const MethodChannel channel = pipChannel();
    ChannelValue arguments(ChannelMap{{QStringLiteral("url"), ChannelValue(url)},
                                      {QStringLiteral("positionMs"), ChannelValue(positionMs)}});
    co_await channel.invokeMethod(QStringLiteral("start"), std::move(arguments));
}

QCoro::Task<> PipBridge::stop(std::optional<CancelToken> cancel)
{
    const MethodChannel channel = pipChannel();
    try {
        co_await channel.invokeMethod(QStringLiteral("stop"), {}, std::move(cancel));
    } catch (const ChannelError &) {
        // A host that cannot stop has nothing playing for us.
    }
}

}  // namespace velmora
