#pragma once

// An account server for the demo whose user comes provisioned: signing in as demo@velmora.example
// (password demo-pass) with the build's site set to url() gives "My Library" (an Emby library on this
// server's "/emby", where provisioning looks for it) and "Live TV" (the panel's demo account).

#include "fake_account_server.h"
#include "fake_emby_server.h"

namespace velmora::demo {

class DemoAccount
{
public:
    static inline const QString kEmail = QStringLiteral("demo@velmora.example");
    static inline const QString kPassword = QStringLiteral("demo-pass");

    explicit DemoAccount(const QString &panelUrl);

    [[nodiscard]] QString url(const QString &path = {}) const { return m_server.url(path); }
    [[nodiscard]] test::FakeAccountServer &server() { return m_server; }

private:
    test::FakeAccountServer m_server;
    test::FakeEmbyServer m_library;
};

}  // namespace velmora::demo
