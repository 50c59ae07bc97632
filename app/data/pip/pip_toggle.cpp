#include "data/pip/pip_toggle.h"

namespace velmora::pip {

bool acceptsUrl(const QString &url)
{
    const QString lower = url.toLower();
    return lower.endsWith(QLatin1String(".m3u8")) || lower.contains(QLatin1String(".m3u8?"))
        || lower.endsWith(QLatin1String(".mp4")) || lower.contains(QLatin1String(".mp4?"))
        || lower.endsWith(QLatin1String(".mov")) || lower.endsWith(QLatin1String(".m4v"));
}

bool hostPlays(const QString &url)
{
#ifdef Q_OS_MACOS
    return acceptsUrl(url);
#else
    return !url.isEmpty();
#endif
}

QString unsupportedStreamText()

{
    return QStringLiteral("PiP only supports HLS / MP4 streams (this stream is decoded by libmpv).");
}

QString failedText(const QString &detail)
{
    return QStringLiteral("PiP failed: ") + detail;
}

QString buttonLabel(bool active)
{
    return active ? QStringLiteral("Exit PiP") : QStringLiteral("Picture-in-Picture");
}

}  // namespace velmora::pip
