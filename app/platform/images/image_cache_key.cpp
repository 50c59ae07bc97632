/*
 * Turns an image URL into a text key without its credentials, and that key into a file name by
 * hashing it. User info, fragment and secret query items go first; redact then runs over the
 * finished string.
 */
#include "platform/images/image_cache_key.h"

#include "platform/digest.h"
#include "platform/net/redact.h"

#include <QUrlQuery>

#include <array>

namespace velmora {

namespace {

bool isSecretQueryName(const QString &name)
{
    static const std::array<QString, 7> names{QStringLiteral("X-Plex-Token"), QStringLiteral("_pbauth"),
                                              QStringLiteral("api_key"),      QStringLiteral("ApiKey"),
                                              QStringLiteral("password"),     QStringLiteral("token"),
                                              QStringLiteral("username")};
    for (const QString &secret : names)
        if (name.compare(secret, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

QString imageCacheKey(const QUrl &url)
{
    QUrl clean = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    QUrlQuery query(clean);
    QList<QPair<QString, QString>> kept;
    // Items stay encoded so that kept values are not altered; only the name is decoded for the
    // test, so "api%5Fkey" is caught too.
    for (const auto &item : query.queryItems(QUrl::FullyEncoded))
        if (!isSecretQueryName(QUrl::fromPercentEncoding(item.first.toUtf8())))
            kept << item;
    // A null query drops the "?" as well: "/a.png?token=1" and "/a.png" share one key.
    if (kept.isEmpty()) {
        clean.setQuery(QString());
    } else {
        query.setQueryItems(kept);
        clean.setQuery(query);
    }
    return redact(clean.toString(QUrl::FullyEncoded));
}

QString imageCacheFileName(const QString &key)
{
    return sha256Hex(key) + QStringLiteral(".img");
}

}  // namespace velmora
