#include "platform/channel/channel_messenger.h"

#include <QCoreApplication>
#include <QPointer>

namespace velmora {

namespace {

int sideIndex(ChannelSide side)
{
    return side == ChannelSide::Library ? 0 : 1;
}

}  // namespace

ChannelMessenger &ChannelMessenger::instance()
{
    static ChannelMessenger *messenger = new ChannelMessenger(QCoreApplication::instance());
    return *messenger;
}

ChannelMessenger::ChannelMessenger(QObject *parent)
    : QObject(parent)
{
}

void ChannelMessenger::setHandler(const QString &channel, ChannelSide side, MethodHandler handler)
{
    if (handler)
        m_handlers[sideIndex(side)].insert(channel, std::move(handler));
    else
        m_handlers[sideIndex(side)].remove(channel);
}

bool ChannelMessenger::hasHandler(const QString &channel, ChannelSide side) const
{
    return m_handlers[sideIndex(side)].contains(channel);
}

void ChannelMessenger::send(const QString &channel, ChannelSide to, MethodCall call, MethodReply::Send onAnswer)
{
    QMetaObject::invokeMethod(
        this,
        [this, channel, to, call = std::move(call), onAnswer = std::move(onAnswer)]() mutable {
            deliver(channel, to, call, std::move(onAnswer));
        },
        Qt::QueuedConnection);
}

void ChannelMessenger::deliver(const QString &channel, ChannelSide to, const MethodCall &call,
                               MethodReply::Send onAnswer)
{
    // The answer travels back queued as well, and only while the messenger lives.
    QPointer<ChannelMessenger> self(this);
    MethodReply::Send answerLater = [self, onAnswer = std::move(onAnswer)](ChannelAnswer answer) {
        if (!onAnswer || !self)
            return;
        QMetaObject::invokeMethod(
            self.data(), [onAnswer, answer = std::move(answer)]() mutable { onAnswer(std::move(answer)); },
            Qt::QueuedConnection);
    };
    const auto found = m_handlers[sideIndex(to)].constFind(channel);
    if (found == m_handlers[sideIndex(to)].constEnd()) {
        answerLater({ChannelAnswer::Kind::NoHandler, {}, {}, {}});
        return;
    }
    // A copy: the handler may replace itself while it runs.
    const MethodHandler handler = *found;
    handler(call, MethodReply(std::move(answerLater)));
}

}  // namespace velmora
