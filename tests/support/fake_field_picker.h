#pragma once

// The "fields" parameter of the account server: a comma-separated list of the keys to keep, nested keys
// in dot notation ("record.email"), "*" for every key of its level not named otherwise; a ":modifier"
// after a key is read and ignored. Objects inside arrays are picked one by one; names that match nothing
// are ignored, and an empty list keeps everything.

#include <QJsonObject>
#include <QString>

namespace velmora::test {

[[nodiscard]] QJsonObject pickFields(const QJsonObject &object, const QString &fields);
// A list reply keeps its paging keys: only its "items" are picked.
[[nodiscard]] QJsonObject pickListFields(const QJsonObject &list, const QString &fields);

}  // namespace velmora::test
