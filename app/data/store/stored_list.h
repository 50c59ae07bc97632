#pragma once

// A list of records kept as one JSON text under a preference key: the array is read element by element,
// and anything else is a ProgrammingError that names what was stored.

#include "platform/errors.h"
#include "platform/json_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

namespace velmora {

// read turns one element (an object) into a record; it throws for one it cannot take.
template<typename T, typename Read>
[[nodiscard]] QList<T> decodeStoredList(const QString &text, const QString &key, const QString &what, Read read)
{
    const QJsonDocument doc = parseJson(text.toUtf8(), key);
    if (!doc.isArray())
        throw ProgrammingError(QStringLiteral("The stored %1 are not a list").arg(what));
    QList<T> list;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject())
            throw ProgrammingError(QStringLiteral("A stored element of the %1 is not an object").arg(what));
        list.append(read(v.toObject()));
    }
    return list;
}

}  // namespace velmora
