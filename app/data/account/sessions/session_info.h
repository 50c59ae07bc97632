#pragma once

// One device signed in to the account, as the sessions list answers it, and the values that describe
// this device when it registers.

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

struct SessionInfo
{
    QString id;
    QString deviceLabel;
    QString platform;
    QString appVersion;
    // Local time; none when the server sent nothing usable.
    std::optional<QDateTime> lastSeen;
    std::optional<QDateTime> created;
    std::optional<QDateTime> revokedAt;   // none while active
    bool current = false;                 // the session of the request that listed it
    QString deviceId;                     // the install that registered it; empty from older servers

    // The request's own session, or the one this install registered (whichever token it holds now).
    [[nodiscard]] bool isThisDevice() const;

    // Lenient: absent texts are empty, any id value becomes text, only the JSON true is current.
    [[nodiscard]] static SessionInfo fromJson(const QJsonObject &json);
};

// "<version>+<build number>"; "?" when the build left them unset.
[[nodiscard]] QString currentAppVersion();
// What a machine of this build's platform is called when nothing better is known: "Mac" on macOS,
// "Linux" elsewhere.
[[nodiscard]] QString platformMachineWord();
// The machine's host name; the platform's name for the machine when it has none.
[[nodiscard]] QString defaultDeviceLabel();
// "macos" on macOS, "linux" elsewhere.
[[nodiscard]] QString defaultPlatform();

}  // namespace velmora
