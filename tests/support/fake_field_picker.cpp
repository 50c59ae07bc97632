/*
 * Cuts a JSON reply down to the keys a request names. The list becomes dotted paths, and
 * pickPaths() and pickValue() call each other to follow them down through objects and arrays. Both
 * entry points share that walk; the list one starts it below "items".
 */
#include "fake_field_picker.h"

#include <QJsonArray>
#include <QStringList>

namespace velmora::test {

namespace {

QStringList pathsOf(const QString &fields)
{
    QStringList paths;
    for (const QString &part : fields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString path = part.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

QJsonObject pickPaths(const QJsonObject &object, const QStringList &paths);

QJsonValue pickValue(const QJsonValue &value, const QStringList &paths)
{
    if (value.isObject())
        return pickPaths(value.toObject(), paths);
    if (!value.isArray())
        return value;
    QJsonArray picked;
    // Items that are not objects pass whole, whatever the paths say.
    for (const QJsonValue &item : value.toArray())
        picked.append(item.isObject() ? QJsonValue(pickPaths(item.toObject(), paths)) : item);
    return picked;
}

QJsonObject pickPaths(const QJsonObject &object, const QStringList &paths)
{
    if (paths.isEmpty())
        return object;
    const bool everyKey = paths.contains(QStringLiteral("*"));
    QJsonObject picked;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool whole = false;
        QStringList nested;
        for (const QString &path : paths) {
            if (path == it.key())
                whole = true;
            else if (path.startsWith(it.key() + QLatin1Char('.')))
                nested.append(path.mid(it.key().size() + 1));
        }
        // A bare key beats its nested paths: "record,record.email" keeps all of record. A nested
        // path beats the star: "*,record.email" keeps every other key whole, but only email of
        // record.
        if (whole || (everyKey && nested.isEmpty()))
            picked.insert(it.key(), it.value());
        else if (!nested.isEmpty())
            picked.insert(it.key(), pickValue(it.value(), nested));
    }
    return picked;
}

}  // namespace

QJsonObject pickFields(const QJsonObject &object, const QString &fields)
{
    return pickPaths(object, pathsOf(fields));
}

QJsonObject pickListFields(const QJsonObject &list, const QString &fields)
{
    const QStringList paths = pathsOf(fields);
    if (paths.isEmpty())
        return list;
    QJsonObject picked = list;
    // A list without "items" stays without it, since inserting an undefined value adds no key.
    picked.insert(QStringLiteral("items"), pickValue(list.value(QStringLiteral("items")), paths));
    return picked;
}

}  // namespace velmora::test
