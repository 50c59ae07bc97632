#pragma once

// Reading Emby and Jellyfin replies: the item lists the client hands over and the chapter marks. Pure, so
// the fuzzer drives them with any bytes.

#include "data/servers/list_pages.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// An item as the server sent it; the catalogue maps the fields it reads.
using EmbyItem = QJsonObject;

struct EmbyChapter
{
    QString name;
    qint64 startMs = 0;

    friend bool operator==(const EmbyChapter &, const EmbyChapter &) = default;
};

// 1 tick = 100 ns.
inline constexpr qint64 kEmbyTicksPerMs = 10'000;

namespace emby {

// The objects of the reply's "Items" list. none when the body is no JSON object or has no "Items" list;
// malformed JSON throws Exception.
[[nodiscard]] std::optional<QList<EmbyItem>> itemsOf(const QByteArray &body);
// The same, with the count of the whole list the reply states ("TotalRecordCount").
[[nodiscard]] std::optional<paging::ListPage<EmbyItem>> itemsPageOf(const QByteArray &body);
// The reply itself when it is a list, else its "Items" list, else empty (never throws).
[[nodiscard]] QList<EmbyItem> listOrItems(const QByteArray &body);
// The item's "Chapters": objects whose "StartPositionTicks" is a number that is not negative, in order;
// empty for anything else (never throws).
[[nodiscard]] QList<EmbyChapter> chaptersOf(const QByteArray &body);

}  // namespace emby

}  // namespace velmora
