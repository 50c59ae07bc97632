#include "platform/net/retry_after.h"

#include <QDateTime>

#include <algorithm>

namespace velmora {

std::optional<std::chrono::milliseconds> retryAfterOf(const HttpException &failure)
{
    constexpr qint64 kDaySeconds = 86400;
    for (const auto &[name, value] : failure.headers()) {
        if (name.compare("Retry-After", Qt::CaseInsensitive) != 0)
            continue;
        bool number = false;
        const qint64 seconds = value.trimmed().toLongLong(&number);
        if (number)
            return seconds >= 0 ? std::optional(std::chrono::milliseconds(std::min(seconds, kDaySeconds) * 1000))
                                : std::nullopt;
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(value.trimmed()), Qt::RFC2822Date);
        if (!at.isValid())
            return std::nullopt;
        const qint64 ms = std::clamp<qint64>(QDateTime::currentDateTimeUtc().msecsTo(at), 0, kDaySeconds * 1000);
        return std::chrono::milliseconds(ms);
    }
    return std::nullopt;
}

}  // namespace velmora
