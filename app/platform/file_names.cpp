/*
 * Cuts a suffix from outside text down to ASCII letters and digits. The URL form only finds the
 * suffix; the string form decides whether it or the fallback is used.
 */
#include "platform/file_names.h"

namespace velmora {

QString safeExtension(const QString &extension, const QString &fallback)
{
    constexpr qsizetype kLongest = 8;
    QString kept;
    for (const QChar c : extension) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            kept += c;
    }
    // Length counts after the filter, so "m-p-4" gives "mp4" and passes; fallback is returned
    // unfiltered.
    return kept.isEmpty() || kept.size() > kLongest ? fallback : kept;
}

QString safeExtension(const QUrl &url, const QString &fallback)
{
    // The last segment before decoding, so an encoded "/" stays inside it.
    const QString segment = url.path(QUrl::FullyEncoded).section(QLatin1Char('/'), -1);
    const QString name = QUrl::fromPercentEncoding(segment.toUtf8());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return fallback;
    return safeExtension(name.mid(dot + 1), fallback);
}

}  // namespace velmora
