#pragma once

// An M3U source's playlist address and the sign-in it may carry (a user name and password in its query
// or user info): kept whole in the credential store, masked in the preferences.

#include "data/sources/iptv_provider.h"

#include <optional>

namespace velmora {

// The address when it carries a sign-in that is whole.
[[nodiscard]] std::optional<QString> secretPlaylistAddress(const IptvProvider &source);
// Whether the address is a masked copy: one that cannot sign in, written by an older version's copy of
// the source in the account.
[[nodiscard]] bool playlistAddressMasked(const IptvProvider &source);
// Whether whole is the address that masked was made from.
[[nodiscard]] bool completesPlaylistAddress(const QString &masked, const QString &whole);

// Said wherever a source with a masked address would be played.
[[nodiscard]] QString playlistAddressLostText();

}  // namespace velmora
