#pragma once

// The pairing link in both directions: the web link that the new device shows as a QR code, and
// reading the code out of a link that opened the application.

#include <QString>
#include <QUrl>

#include <optional>

namespace velmora {

// siteBase + "/pair?code=<code>"; with no site the application's own "velmora://pair?code=<code>".
[[nodiscard]] QString pairDeepLink(const QString &code, const QString &siteBase);
// On the product web site of the build.
[[nodiscard]] QString pairDeepLink(const QString &code);

// The code in upper case from a "velmora", "https" or "http" link whose host is "pair" or whose path
// contains "pair" (any letter case), with a non-empty "code"; none for any other link.
[[nodiscard]] std::optional<QString> parsePairCode(const QUrl &uri);

}  // namespace velmora
