#pragma once

// Reading the account server's tokens: three-part JWTs (base64url header.payload.signature). The
// application never checks the signature (the server does); it only needs to know whether a token is
// still worth sending.

#include "platform/clock.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

// The payload's claims, or none when the token is not three dot-separated parts or the payload is not
// base64url of a JSON object.
[[nodiscard]] std::optional<QJsonObject> jwtPayload(const QString &token);

// "exp" in seconds since the epoch, given as a number or as numeric text; none otherwise.
[[nodiscard]] std::optional<double> tokenExpiry(const QString &token);

// A token is valid while its "exp" lies after the clock's now.
[[nodiscard]] bool isTokenValid(const QString &token, const Clock &clock);

}  // namespace velmora
