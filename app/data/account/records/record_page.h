#pragma once

#include <QJsonObject>
#include <QList>

namespace velmora {

// One page of a list, as the account server answers it; totals are -1 when skipped. Any object reads: a
// missing or mistyped count takes its default, and items that are not objects are left out.
struct RecordPage
{
    int page = 1;
    int perPage = 0;
    int totalItems = -1;
    int totalPages = -1;
    QList<QJsonObject> items;

    [[nodiscard]] static RecordPage fromJson(const QJsonObject &json);
};

}  // namespace velmora
