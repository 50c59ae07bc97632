#include "data/servers/emby_items.h"

#include "platform/errors.h"
#include "platform/json_values.h"

#include <QJsonArray>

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
    // A total too large to hold is no total: the list is read to its end all the same.
    page.total = jsonValueAsFittingInt(reply.value(QLatin1String("TotalRecordCount")));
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
        // A negative start, or one too large to hold, is no place in the film.
        const std::optional<qint64> start = jsonValueAsFittingInt(chapter.value(QLatin1String("StartPositionTicks")));
        if (!start || *start < 0)
            continue;
        chapters.append({jsonValueAsText(chapter.value(QLatin1String("Name"))), *start / kEmbyTicksPerMs});
    }
    return chapters;
}

}  // namespace velmora::emby
