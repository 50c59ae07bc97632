#include "data/servers/emby_items.h"

#include "platform/errors.h"
#include "platform/json_values.h"

#include <QJsonArray>

#include <cmath>

namespace velmora::emby {

namespace {

QList<EmbyItem> itemObjectsOf(const QJsonArray &array)
{
    QList<EmbyItem> items;
    items.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (value.isObject())
            items.append(value.toObject());
    }
    return items;
}

std::optional<QJsonDocument> lenientParse(const QByteArray &body)
{
    try {
        return parseJson(body);
    } catch (const Exception &) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<QList<EmbyItem>> itemsOf(const QByteArray &body)
{
    std::optional<paging::ListPage<EmbyItem>> page = itemsPageOf(body);
    if (!page)
        return std::nullopt;
    return std::move(page->records);
}

std::optional<paging::ListPage<EmbyItem>> itemsPageOf(const QByteArray &body)
{
    const QJsonDocument document = parseJson(body, QStringLiteral("server reply"));
    const QJsonObject reply = document.object();
    const QJsonValue items = reply.value(QLatin1String("Items"));
    if (!document.isObject() || !items.isArray())
        return std::nullopt;
    paging::ListPage<EmbyItem> page{itemObjectsOf(items.toArray()), std::nullopt};
    if (const QJsonValue total = reply.value(QLatin1String("TotalRecordCount")); total.isDouble())
        page.total = jsonValueAsInt(total);
    return page;
}

QList<EmbyItem> listOrItems(const QByteArray &body)
{
    const auto document = lenientParse(body);
    if (!document)
        return {};
    if (document->isArray())
        return itemObjectsOf(document->array());
    return itemObjectsOf(document->object().value(QLatin1String("Items")).toArray());
}

QList<EmbyChapter> chaptersOf(const QByteArray &body)
{
    const auto document = lenientParse(body);
    if (!document || !document->isObject())
        return {};
    QList<EmbyChapter> chapters;
    for (const QJsonValue &value : document->object().value(QLatin1String("Chapters")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject chapter = value.toObject();
        const QJsonValue ticks = chapter.value(QLatin1String("StartPositionTicks"));
        // A negative or non-finite start is no place in the film.
        if (!ticks.isDouble() || !std::isfinite(ticks.toDouble()) || ticks.toDouble() < 0)
            continue;
        if (ticks.toDouble() >= 9e18)
            continue;
        chapters.append({jsonValueAsText(chapter.value(QLatin1String("Name"))),
                         jsonValueAsInt(ticks) / kEmbyTicksPerMs});
    }
    return chapters;
}

}  // namespace velmora::emby
