#pragma once

// What the media-server clients share: the platform word servers see in their device headers ("macOS"
// on macOS, "Linux" elsewhere) and the encoding of URL parts.

#include <QString>
#include <QUrl>

namespace velmora {

[[nodiscard]] inline QString mediaServerPlatform()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#else
    return QStringLiteral("Linux");
#endif
}

// Text as one path segment or one query name or value: a server-supplied id with a "/" or "?" in it
// cannot reach another resource.
[[nodiscard]] inline QString urlComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A base URL as an HTTP client's base: one trailing "/" dropped.
[[nodiscard]] inline QString withoutOneTrailingSlash(QString url)
{
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

}  // namespace velmora
