#pragma once

// One field of each of a list of server records, as text, in the records' order.

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace velmora::test {

inline QStringList field(const QList<QJsonObject> &records, const QString &name)
{
    QStringList values;
    for (const QJsonObject &r : records)
        values << r.value(name).toString();
    return values;
}

}  // namespace velmora::test
