#pragma once

// The demo user's devices: sessions on other devices (a phone and a TV signed in, a tablet revoked three
// days ago, a laptop revoked 20 days ago), a "Living-room TV" that keeps asking to pair (its link opens
// the approval dialog on a signed-in application), and a phone that approves every code a device starts
// after a while, as a person picking up the phone would.

#include "fake_account_server.h"

#include <QObject>

#include <chrono>

namespace velmora::demo {

class DemoDevices : public QObject
{
public:
    static constexpr std::chrono::milliseconds kPhoneApprovesAfter{15'000};
    static inline const QString kTvLabel = QStringLiteral("Living-room TV");

    DemoDevices(test::FakeAccountServer &server, QString userId,
                std::chrono::milliseconds phoneDelay = kPhoneApprovesAfter);

    // The Living-room TV's pairing link, as a phone's camera would read it.
    [[nodiscard]] QString tvPairingLink() const;
    [[nodiscard]] const QString &tvCode() const { return m_tvCode; }

private:
    test::FakeAccountServer &m_server;
    QString m_userId;
    QString m_tvCode;
};

}  // namespace velmora::demo
