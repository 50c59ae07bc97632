#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The linked Plex account. The token lives in the credential store, the e-mail in the preferences.
struct PlexAccount
{
    std::optional<QString> token;
    std::optional<QString> email;   // or the user name, for display

    [[nodiscard]] bool signedIn() const { return token && !token->isEmpty(); }

    friend bool operator==(const PlexAccount &, const PlexAccount &) = default;
};

}  // namespace velmora
