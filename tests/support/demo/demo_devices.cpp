/*
 * Fills the fake account server with sessions and a standing pairing, then answers later pairing
 * requests through a callback. The server is held by reference and must outlive the object, while
 * the callback may outlast the object.
 */
#include "demo_devices.h"

#include "data/account/pairing/pair_link.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace velmora::demo {

namespace {

// A session counts as active while revokedAt is left unset. Each device was created 62 days ago,
// so the ages passed in stay below that, and a revoked device was last seen before its revocation.
test::FakeAccountServer::Session device(const QString &userId, const QString &label, const QString &platform,
                                        qint64 lastSeenSecondsAgo, std::optional<int> revokedDaysAgo = {})
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    test::FakeAccountServer::Session session;
    session.userId = userId;
    session.deviceLabel = label;
    session.platform = platform;
    session.appVersion = QStringLiteral("1.4.0+112");
    session.created = test::FakeAccountServer::timestampOf(now.addDays(-62));
    session.lastSeen = test::FakeAccountServer::timestampOf(now.addSecs(-lastSeenSecondsAgo));
    if (revokedDaysAgo)
        session.revokedAt = test::FakeAccountServer::timestampOf(now.addDays(-*revokedDaysAgo));
    return session;
}

}  // namespace

DemoDevices::DemoDevices(test::FakeAccountServer &server, QString userId, std::chrono::milliseconds phoneDelay)
    : m_server(server)
    , m_userId(std::move(userId))
{
    m_server.addSession(device(m_userId, QStringLiteral("Dana's iPhone"), QStringLiteral("ios"), 120));
    m_server.addSession(device(m_userId, kTvLabel, QStringLiteral("tv"), 5 * 3600));
    m_server.addSession(device(m_userId, QStringLiteral("Kitchen tablet"), QStringLiteral("android"), 4 * 86400, 3));
    m_server.addSession(device(m_userId, QStringLiteral("Old work laptop"), QStringLiteral("windows"), 25 * 86400, 20));
    m_tvCode = m_server.addStandingPairing(kTvLabel);
    // The server keeps the callback, so it holds a guarded pointer: once this object is gone, the
    // approval is skipped instead of touching freed memory.
    const QPointer<DemoDevices> self(this);
    m_server.onPairStarted([self, phoneDelay](const QString &code) {
        QTimer::singleShot(phoneDelay, self, [self, code] {
            if (self)
                self->m_server.approvePairCode(code, self->m_userId);
        });
    });
}

QString DemoDevices::tvPairingLink() const
{
    return pairDeepLink(m_tvCode);
}

}  // namespace velmora::demo
