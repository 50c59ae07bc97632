/*
 * Reads a list reply into a RecordPage without ever refusing it: what is missing or mistyped falls
 * back to a default.
 */
#include "data/account/records/record_page.h"

#include <QJsonArray>
#include <QJsonValue>

namespace velmora {

RecordPage RecordPage::fromJson(const QJsonObject &json)
{
    RecordPage page;
    page.page = json.value(QLatin1String("page")).toInt(1);
    page.perPage = json.value(QLatin1String("perPage")).toInt(0);
    // -1 and not 0, so that an absent total stays distinct from an empty list.
    page.totalItems = json.value(QLatin1String("totalItems")).toInt(-1);
    page.totalPages = json.value(QLatin1String("totalPages")).toInt(-1);
    for (const QJsonValue &item : json.value(QLatin1String("items")).toArray())
        if (item.isObject())
            page.items.append(item.toObject());
    return page;
}

}  // namespace velmora
