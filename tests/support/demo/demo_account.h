#pragma once

// An account server for the demo whose user comes provisioned: signing in as demo@velmora.example
// (password demo-pass) with the build's site set to url() gives "My Library" (an Emby library on this
// server's "/emby", where provisioning looks for it) and "Live TV" (the panel's demo account). The user
// has other devices and a TV waiting to pair (demo_devices.h).

#include "demo_devices.h"
#include "demo_updates.h"
#include "fake_account_server.h"
#include "fake_emby_server.h"

#include <memory>

namespace velmora::demo {

class DemoAccount
{
public:
    static inline const QString kEmail = QStringLiteral("demo@velmora.example");
    static inline const QString kPassword = QStringLiteral("demo-pass");

    explicit DemoAccount(const QString &panelUrl,
                         std::chrono::milliseconds phoneDelay = DemoDevices::kPhoneApprovesAfter);

    [[nodiscard]] QString url(const QString &path = {}) const { return m_server.url(path); }
    [[nodiscard]] test::FakeAccountServer &server() { return m_server; }
    [[nodiscard]] const QString &userId() const { return m_userId; }
    [[nodiscard]] DemoDevices &devices() { return *m_devices; }

private:
    test::FakeAccountServer m_server;
    test::FakeEmbyServer m_library;
    QString m_userId;
    std::unique_ptr<DemoDevices> m_devices;
    // The update offer lives on the account server, where the application looks for it.
    std::unique_ptr<DemoUpdates> m_updates;
};

}  // namespace velmora::demo
