#pragma once

// QJsonObject sorts its keys; stores whose entries keep the order they were written in need the order of
// the keys of a JSON object text.

#include <QByteArray>
#include <QStringList>

namespace velmora {

// The keys of the top-level object of valid JSON text, in the order they appear, each once (first place
// wins). Text that is not an object throws Exception.
[[nodiscard]] QStringList jsonObjectKeyOrder(const QByteArray &text);

}  // namespace velmora
