#pragma once

// The keys of every object of a JSON text in the order they are written, objects in the order they open:
// what a test compares with a record's field table, since QJsonObject forgets the order.

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace velmora::test {

[[nodiscard]] QList<QStringList> jsonKeyOrders(const QByteArray &text);

}  // namespace velmora::test
