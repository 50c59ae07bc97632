#pragma once

// A demo session (VELMORA_DEMO_URL set by tools/demo_session.sh) trusts the demo server's own certificate,
// named by VELMORA_DEMO_CA_FILE, besides the system's authorities, so its https downloads work. Outside a
// demo session nothing changes: the product trusts the system's authorities only.

namespace velmora {

void trustDemoAuthorityFromEnvironment();

}  // namespace velmora
