#include "platform/net/retry_after.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace velmora {

namespace {

// An HTTP date in any of the three forms the standard gives: "Wed, 21 Oct 2099 07:28:00 GMT", the older
// "Wednesday, 21-Oct-99 07:28:00 GMT" and C's "Wed Oct 21 07:28:00 2099". Qt's RFC 2822 reading refuses the
// zone "GMT", which is the one servers send. The weekday is skipped: a wrong one does not move the date.
QDateTime httpDate(const QString &value)
{
    const QLocale c = QLocale::c();
    const QString text = value.simplified();
    QDateTime at;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma > 0) {
        QString rest = text.mid(comma + 1).trimmed();
        for (const QLatin1String zone : {QLatin1String(" GMT"), QLatin1String(" UTC"), QLatin1String(" UT")}) {
            if (rest.endsWith(zone, Qt::CaseInsensitive)) {
                rest.chop(zone.size());
                break;
            }
        }
        for (const char *format : {"d MMM yyyy HH:mm:ss", "dd-MMM-yy HH:mm:ss"}) {
            at = c.toDateTime(rest, QString::fromLatin1(format));
            if (at.isValid())
                break;
        }
        // Two-digit years are of this century.
        if (at.isValid() && at.date().year() < 1970)
            at = at.addYears(100);
    } else if (const qsizetype blank = text.indexOf(QLatin1Char(' ')); blank > 0) {
        at = c.toDateTime(text.mid(blank + 1), QStringLiteral("MMM d HH:mm:ss yyyy"));
    }
    if (!at.isValid())
        return QDateTime::fromString(value.trimmed(), Qt::RFC2822Date);
    return QDateTime(at.date(), at.time(), QTimeZone::utc());
}

}  // namespace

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
        const QDateTime at = httpDate(QString::fromLatin1(value));
        if (!at.isValid())
            return std::nullopt;
        const qint64 ms = std::clamp<qint64>(QDateTime::currentDateTimeUtc().msecsTo(at), 0, kDaySeconds * 1000);
        return std::chrono::milliseconds(ms);
    }
    return std::nullopt;
}

}  // namespace velmora
