#pragma once

// The demo's update offer: "/latest-<platform>.json" names a build one newer than this one, whose
// installer comes from an https server of the demo's own, slowly enough to watch its progress. That
// server's certificate is the tests' self-signed one: the application trusts it only in a demo session
// (VELMORA_DEMO_CA_FILE, written by the demo server's --ca-out), never by default.

#include "fake_server.h"

namespace velmora::demo {

class DemoUpdates
{
public:
    explicit DemoUpdates(test::FakeServer &http);

private:
    test::FakeServer m_downloads{test::FakeServer::tls};
};

}  // namespace velmora::demo
