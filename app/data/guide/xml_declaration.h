#pragma once

// The XML declaration a feed may open with: <?xml version="1.0" encoding="..." standalone="..."?>.

#include <QByteArrayView>

#include <optional>

namespace velmora {

// The value one of its pseudo-attributes has between its quotes; none when the feed opens with no
// declaration (after a UTF-8 byte-order mark) or its first 256 bytes give no quoted value of that name.
[[nodiscard]] std::optional<QByteArrayView> xmlDeclarationValue(QByteArrayView feed, QByteArrayView name);

}  // namespace velmora
