/*
 * Supplies the non-template helpers of paged reading: the key by which a repeated page is
 * recognised, and the log lines for lists that end unexpectedly.
 */
#include "data/servers/list_pages.h"

#include "platform/json_values.h"
#include "platform/net/redact.h"

#include <QtDebug>

namespace velmora::paging {

QString itemKeyOf(const QJsonObject &item)
{
    const QJsonValue id = item.value(QLatin1String("Id"));
    // Falls back to "ratingKey" only when "Id" is absent; an "Id" that is present but null is
    // still the one used.
    return jsonValueAsText(id.isUndefined() ? item.value(QLatin1String("ratingKey")) : id);
}

void logTotalMismatch(const QString &what, qsizetype arrived, qint64 stated)
{
    qInfo("library: %s held %lld entries; the server stated %lld", qUtf8Printable(what), qlonglong(arrived),
          qlonglong(stated));
}

void logRepeatedPage(const QString &what, qsizetype arrived)
{
    qInfo("library: %s ended after %lld entries: the server sent the same page again (it ignores where a "
          "page starts)",
          qUtf8Printable(what), qlonglong(arrived));
}

void logCutShort(const QString &what, qsizetype arrived, const QString &why)
{
    // The failure's text passes through redact before it reaches the log.
    qInfo("library: %s ended after %lld entries: a later page failed: %s", qUtf8Printable(what), qlonglong(arrived),
          qUtf8Printable(redact(why)));
}

}  // namespace velmora::paging
