#pragma once

// What the account server offers as the newest build ("/latest-<platform>.json").

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

struct UpdateManifest
{
    int buildNumber = 0;
    QString versionName;
    QString url;                      // https only
    std::optional<QString> notes;
    std::optional<QString> sha256;    // lower-case hex of the installer, when the server names it
    // The installer's size, when the server gives a positive one in range; a bigger download is refused.
    std::optional<qint64> sizeBytes;

    // Fails on a missing or mistyped "buildNumber", "versionName" or "url", a "sizeBytes" that is not a
    // number, a "sha256" that is not 64 hex digits, and a url that is not https (a download we could not
    // trust the origin of is never offered).
    [[nodiscard]] static UpdateManifest fromJson(const QJsonObject &json);

    bool operator==(const UpdateManifest &) const = default;
};

}  // namespace velmora
