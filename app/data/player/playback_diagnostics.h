#pragma once

// The nine lines of the player's diagnostics panel: the build, the account server and sign-in, the source,
// the stream host, the engine's state, the lease, the position and the engine's set-up. Every URL shown is
// redacted.

#include "data/broker/stream_lease.h"
#include "data/sources/iptv_provider.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace velmora {

struct AuthState;
struct PackageInfo;

struct PlaybackDiagnosticsInput
{
    std::optional<QString> version;      // "<version>+<build number>" once known
    std::optional<QString> serverUrl;    // the account server's URL once known
    const AuthState *auth = nullptr;     // none while it loads
    IptvProviderPtr source;              // none when the item's source is not in the list
    std::optional<StreamLease> lease;
    QString resolvedUrl;                 // the local download's path or the channel's own URL
    bool buffering = false;
    bool playing = false;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};
};

[[nodiscard]] QString diagnosticsVersion(const PackageInfo &info);
[[nodiscard]] QStringList playbackDiagnosticsLines(const PlaybackDiagnosticsInput &input);

}  // namespace velmora
