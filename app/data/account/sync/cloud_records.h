#pragma once

// Readings of the account server's records shared by the areas' mappings. Every collection is scoped to
// its owner by the server.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace velmora::cloud {

// A "data" field: a JSON object, or text holding one. None for anything else.
[[nodiscard]] std::optional<QJsonObject> dataObject(const QJsonValue &data);

}  // namespace velmora::cloud
