#pragma once

// When the first Xtream Codes source's subscription ends, as its panel reports it ("user_info" ->
// "exp_date", epoch seconds as a number or as decimal text). None when there is no such source, when the
// panel cannot be asked, or when it gives no usable date; asked again only when the sources change or the
// provider is invalidated.

#include "platform/state/state.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace velmora {

// The expiry in an account-info reply; none when absent, not an integer, or not after the epoch.
[[nodiscard]] std::optional<QDateTime> xtreamExpiryOf(const QJsonObject &accountInfo);

extern const FutureProvider<std::optional<QDateTime>> xtreamExpiryProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::optional<QDateTime>);

}  // namespace velmora
