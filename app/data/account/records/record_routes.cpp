/*
 * Assembles the paths and URLs of record requests. The paths build on one another, from a
 * collection to its records to a single record, and each name or id is percent-encoded once, as it
 * is added.
 */
#include "data/account/records/record_routes.h"

#include <QUrl>

namespace velmora {

namespace {

const QString kUsers = QStringLiteral("users");

QString encoded(const QString &segment)
{
    // "/" is encoded too, so an id such as a/b stays one path segment: a%2Fb.
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

}  // namespace

QString joinServerUrl(const QString &serverUrl, const QString &route)
{
    QString url = serverUrl;
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    // Exactly one "/" ends up at the joint: "host/" and "/api" give "host/api".
    return url + (route.startsWith(QLatin1Char('/')) ? route.mid(1) : route);
}

QString collectionPath(const QString &collection)
{
    return QStringLiteral("/api/collections/") + encoded(collection);
}

QString recordsPath(const QString &collection)
{
    return collectionPath(collection) + QStringLiteral("/records");
}

QString recordPath(const QString &collection, const QString &recordId)
{
    return recordsPath(collection) + QLatin1Char('/') + encoded(recordId);
}

QString authWithPasswordPath()
{
    return collectionPath(kUsers) + QStringLiteral("/auth-with-password");
}

QString authRefreshPath()
{
    return collectionPath(kUsers) + QStringLiteral("/auth-refresh");
}

QList<QPair<QString, QString>> presentQuery(const OptionalQuery &query)
{
    QList<QPair<QString, QString>> present;
    // An empty text is still a value and stays; only nullopt is dropped.
    for (const auto &[key, value] : query)
        if (value)
            present.append({key, *value});
    return present;
}

}  // namespace velmora
