#pragma once

// The texts of the phone sign-in and the devices list, as plain functions a test reads without a window.

#include "data/account/sessions/session_info.h"
#include "ui/widgets/line_icons.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmora {

// Whole seconds from now to expiry, the fraction dropped (negative once it has passed).
[[nodiscard]] qint64 remainingSeconds(const QDateTime &expiry, const QDateTime &now);
// "1:05", "0:05", "10:00": minutes as they come, seconds as two digits.
[[nodiscard]] QString formatRemaining(qint64 seconds);

// "just now", "5m ago", "3h ago", "29d ago", "11mo ago", "2y ago"; "never seen" without a time.
[[nodiscard]] QString relativeTime(const std::optional<QDateTime> &time, const QDateTime &now);
// By the platform word in any letter case: "iPhone or iPad", "Android", "Mac", "TV", "Windows", "Linux",
// "Browser", else "Unknown device".
[[nodiscard]] QString platformLabel(const QString &platform);
[[nodiscard]] LineGlyph platformGlyph(const QString &platform);
// The row's name: the device's label, or its platform's when it has none.
[[nodiscard]] QString deviceName(const SessionInfo &session);
// Active, or revoked fewer than 14 whole days ago.
[[nodiscard]] bool isRecentSession(const SessionInfo &session, const QDateTime &now);
// When a list kept on screen was loaded: "Loaded at 2:05 PM" the same day, else "Loaded on 12/16 at 2:05 PM",
// in local time.
[[nodiscard]] QString loadedAtText(const QDateTime &loadedAt, const QDateTime &now);
// The version (when there is one), the relative time of last seen (else of created) and "Revoked",
// joined with " • ".
[[nodiscard]] QString deviceSubtitle(const SessionInfo &session, const QDateTime &now);

}  // namespace velmora
