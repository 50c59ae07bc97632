#pragma once

// A developer's hook for tools/shots.sh. With VELMORA_SHOTS_DIR set, the window visits the routes of
// VELMORA_SHOTS_ROUTES in turn ("name=/path" or "/path", separated by blanks or line breaks; "name=/path@899" at 899 px wide), once per theme of
// VELMORA_SHOTS_THEMES ("dark", "light"; dark when unset), waits VELMORA_SHOTS_SETTLE_MS (1500) on each,
// ("/epg@first-source" passes the first source as the route's argument; each trailing "!click=x,y" clicks that
// window point once the page has settled, then waits as long again; "!type=text" types into the focused widget, "+" for a blank), saves a picture of itself as <dir>/<name>.png (light ones under <dir>/light/), then closes.
// A dialog a click opens is a window of its own: its controls answer clicks by object name like the page's,
// "!key" goes to it, and the picture draws it over the window where it stands.

#include "platform/state/provider_container.h"

#include <vector>

class QWidget;

namespace velmora {

class VelmoraApp;

// In a demo session (VELMORA_DEMO_URL set by tools/demo_session.sh) the AI features use the demo server's
// AI service with a stand-in key, and the Plex account service is the demo server's; with VELMORA_DEMO_TV=1
// (tools/demo.sh --tv) "/" shows the television hub. Otherwise none.
[[nodiscard]] std::vector<ProviderOverride> demoSessionOverrides();

// Does nothing unless VELMORA_SHOTS_DIR is set.
void startScreenshotTourFromEnvironment(QWidget &window, VelmoraApp &app);

}  // namespace velmora
