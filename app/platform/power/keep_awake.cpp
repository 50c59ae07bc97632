/*
 * Counts holds and turns the step from none to one into an Inhibit call and the step back to none
 * into an UnInhibit call. The cookie in the reply is what lifts the inhibition, so uninhibit does
 * nothing until it has arrived, and the reply handler looks at the count again. Each hold shares
 * ownership of the object that counts it, which therefore outlives its holds.
 */
#include "platform/power/keep_awake.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace velmora {

namespace {

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

}  // namespace

KeepAwakeHold::KeepAwakeHold(std::shared_ptr<KeepAwake> owner)
    : m_owner(std::move(owner))
{
}

KeepAwakeHold::KeepAwakeHold(KeepAwakeHold &&other) noexcept
    : m_owner(std::move(other.m_owner))
{
    other.m_owner.reset();
}

KeepAwakeHold &KeepAwakeHold::operator=(KeepAwakeHold &&other) noexcept
{
    if (this != &other) {
        // The hold being replaced is given back first; the incoming one moves over without
        // changing its owner's count.
        release();
        m_owner = std::move(other.m_owner);
        other.m_owner.reset();
    }
    return *this;
}

KeepAwakeHold::~KeepAwakeHold()
{
    release();
}

void KeepAwakeHold::release()
{
    // Emptying m_owner before the call makes a second release, or the destructor after it, do
    // nothing. The local pointer keeps the owner alive until its own release() returns.
    if (const std::shared_ptr<KeepAwake> owner = std::exchange(m_owner, nullptr))
        owner->release();
}

KeepAwake::KeepAwake(QDBusConnection bus, QString applicationName)
    : m_bus(std::move(bus))
    , m_application(std::move(applicationName))
{
}

KeepAwake::~KeepAwake()
{
    uninhibit();
}

KeepAwakeHold KeepAwake::hold(const QString &reason)
{
    // Just the hold that raises the count from 0 can send its reason; the reasons of overlapping
    // holds are not used.
    if (++m_holds == 1)
        inhibit(reason);
    // shared_from_this needs this object to be owned by a shared_ptr, as the provider below makes
    // it.
    return KeepAwakeHold(shared_from_this());
}

void KeepAwake::release()
{
    if (m_holds == 0)
        return;
    if (--m_holds == 0)
        uninhibit();
}

// Asynchronous, so a slow or absent service never blocks the UI; a hold released before the answer
// arrives lifts the inhibition as soon as it is granted.
void KeepAwake::inhibit(const QString &reason)
{
    // A call under way or a granted inhibition is reused: a hold dropped and taken again before
    // the reply still leads to one Inhibit call.
    if (m_asking || m_cookie || !m_bus.isConnected())
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << m_application << reason;
    m_asking = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_asking = false;
        const QDBusPendingReply<uint> reply = *w;
        // After an error the holds stay counted without an inhibition; the next request comes when
        // the count next rises from 0.
        if (reply.isError())
            return;
        m_cookie = reply.value();
        Q_EMIT inhibitedChanged(true);
        if (m_holds == 0)
            uninhibit();
    });
}

void KeepAwake::uninhibit()
{
    if (!m_cookie || !m_bus.isConnected())
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << *m_cookie;
    // Dropped before the signal, so a slot that asks isInhibited() gets false and a repeated
    // uninhibit() finds nothing to lift.
    m_cookie.reset();
    m_bus.asyncCall(call);
    Q_EMIT inhibitedChanged(false);
}

const Provider<std::shared_ptr<KeepAwake>> keepAwakeProvider([](Ref) { return std::make_shared<KeepAwake>(); },
                                                                    {.name = "keepAwakeProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<KeepAwake>);

}  // namespace velmora
