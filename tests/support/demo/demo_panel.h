#pragma once

// The Xtream Codes panel of the demo server: player_api.php answers for two accounts, one per line-up.

#include "demo_lineup.h"
#include "fake_server.h"

#include <QString>

namespace velmora::demo {

inline constexpr QLatin1StringView kDemoUser("demo");
inline constexpr QLatin1StringView kLargeUser("demo50k");
inline constexpr QLatin1StringView kDemoPassword("demo-pass");

// The line-up of an account, or nullptr for credentials the panel does not know.
[[nodiscard]] const DemoLineup *lineupForAccount(const QString &username, const QString &password);

// The answer to GET player_api.php; baseUrl is where the logos and streams are served.
[[nodiscard]] test::FakeReply panelReply(const test::CapturedRequest &request, const QString &baseUrl);

}  // namespace velmora::demo
