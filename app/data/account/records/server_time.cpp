/*
 * Converts between the server's time texts and epoch milliseconds.
 */
#include "data/account/records/server_time.h"

#include <QDateTime>
#include <QRegularExpression>

namespace velmora {

std::optional<qint64> parseServerTime(const QString &text)
{
    // Only blanks between a full date and a digit become the "T" of ISO-8601.
    static const QRegularExpression blankBetween(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) +(\\d)"));
    QString iso = text.trimmed();
    iso.replace(blankBetween, QStringLiteral("\\1T\\2"));
    QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // setTimeSpec() keeps the clock reading, so a zoneless 10:00 becomes 10:00 UTC; toUTC() would
    // shift it by the machine's offset.
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toMSecsSinceEpoch();
}

QString serverTimeText(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

}  // namespace velmora
