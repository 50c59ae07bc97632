#include "data/downloads/download_check.h"

#include "platform/net/body_limit.h"

#include <QFile>

namespace velmora {

namespace {

const QString kPlaylist = QStringLiteral("The server sent a playlist, not the media file");
const QString kWebPage = QStringLiteral("The server sent a web page, not the media file");
const QString kJson = QStringLiteral("The server sent a JSON reply, not the media file");

std::optional<QString> byType(QByteArray type)
{
    type = type.trimmed().toLower();
    if (type.contains("mpegurl"))
        return kPlaylist;
    if (type.startsWith("text/html") || type.startsWith("application/xhtml"))
        return kWebPage;
    if (type.startsWith("application/json") || type.endsWith("+json") || type.contains("+json;"))
        return kJson;
    return std::nullopt;
}

std::optional<QString> byFirstBytes(QByteArray head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    if (head.startsWith("#EXTM3U") || head.startsWith("#EXT-X-"))
        return kPlaylist;
    const QByteArray lower = head.left(64).toLower();
    if (lower.startsWith("<!doctype html") || lower.startsWith("<html") || lower.startsWith("<head"))
        return kWebPage;
    if (head.startsWith('{') || head.startsWith('['))
        return kJson;
    return std::nullopt;
}

}  // namespace

std::optional<QString> notMediaReason(const HttpResponse &reply, const QString &filePath)
{
    if (std::optional<QString> reason = byType(reply.header("Content-Type")))
        return reason;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The downloaded file cannot be read");
    if (std::optional<QString> reason = byFirstBytes(file.read(512)))
        return reason;
    bool announced = false;
    const qint64 expected = reply.header("Content-Length").trimmed().toLongLong(&announced);
    // A compressed reply's length is that of the packed bytes.
    if (announced && expected >= 0 && file.size() != expected && reply.header("Content-Encoding").isEmpty())
        return QStringLiteral("The download ended after %1 of %2").arg(describeSize(file.size()), describeSize(expected));
    if (file.size() == 0)
        return QStringLiteral("The server sent an empty file");
    return std::nullopt;
}

}  // namespace velmora
