/*
 * Words the failure of a reply that outgrew its limit, giving that limit in the largest decimal
 * unit that divides it evenly.
 */
#include "platform/net/body_limit.h"

namespace velmora {

QString describeSize(qint64 bytes)
{
    struct Unit
    {
        qint64 size;
        const char *name;
    };
    for (const Unit unit : {Unit{1'000'000'000, "GB"}, Unit{1'000'000, "MB"}, Unit{1'000, "KB"}}) {
        // Only an exact multiple takes the unit, so nothing is rounded: 1'500'000 becomes "1500
        // KB" and 1'500 stays "1500 bytes".
        if (bytes >= unit.size && bytes % unit.size == 0)
            return QStringLiteral("%1 %2").arg(bytes / unit.size).arg(QLatin1String(unit.name));
    }
    return QStringLiteral("%1 bytes").arg(bytes);
}

HttpException replyTooLarge(const QString &description, qint64 limit, int status)
{
    return HttpException(HttpFailure::TooLarge,
                         QStringLiteral("Reply too large: the reply to %1 is larger than %2, the most this request "
                                        "reads; is this the right address?")
                             .arg(description, describeSize(limit)),
                         status);
}

}  // namespace velmora
