#pragma once

// The demo's update offer: "/latest-<platform>.json" names a build one newer than this one, whose
// installer comes from an https server of the demo's own, slowly enough to watch its progress. That
// server's certificate is the tests' self-signed one, which the application rightly does not trust, so
// in the demo the download ends in the update banner's failure form.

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
