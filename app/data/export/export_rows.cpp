#include "data/export/export_rows.h"

#include "data/account/records/record_filter.h"
#include "data/account/sync/scrobble_repo.h"

#include <QDateTime>

#include <algorithm>

namespace velmora {

namespace {

QJsonValue recordValue(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

}  // namespace

QList<ExportRow> favoritesRows(const QStringList &channelIds)
{
    QList<ExportRow> rows;
    rows.reserve(channelIds.size());
    for (const QString &id : channelIds)
        rows.append(ExportRow{ExportCell{QStringLiteral("channelId"), id}});
    return rows;
}

QList<ExportRow> resumeRows(const PlaybackPositions &positions)
{
    QList<ExportRow> rows;
    rows.reserve(positions.size());
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        const PlaybackPosition &p = it.value();
        const QString updated =
            QDateTime::fromMSecsSinceEpoch(p.updatedAtMs).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        rows.append(ExportRow{ExportCell{QStringLiteral("itemId"), it.key()},
                              ExportCell{QStringLiteral("title"), p.title},
                              ExportCell{QStringLiteral("parentId"), p.seriesKey ? QJsonValue(*p.seriesKey) : QJsonValue()},
                              ExportCell{QStringLiteral("positionSec"), p.positionSeconds},
                              ExportCell{QStringLiteral("durationSec"), p.durationSeconds},
                              ExportCell{QStringLiteral("updatedAt"), updated}});
    }
    return rows;
}

ExportRow historyRow(const QJsonObject &record)
{
    ExportRow row;
    for (const char *key : {"created", "channelId", "title", "action", "positionMs", "durationMs", "parentId"})
        row.append(ExportCell{QString::fromLatin1(key), recordValue(record, QString::fromLatin1(key))});
    return row;
}

QCoro::Task<QList<ExportRow>> historyRows(std::shared_ptr<SyncRepo> sync)
{
    QList<ExportRow> rows;
    const std::optional<QString> user = sync ? sync->userId() : std::nullopt;
    if (!sync || !sync->isSignedIn() || !sync->connection() || !user)
        co_return rows;
    const std::shared_ptr<RecordApiClient> client = sync->connection()->sharedClient();
    const ListQuery query{.filter = buildFilter({{QStringLiteral("user"), FilterOp::Equal, *user}}),
                          .sort = QStringLiteral("-created"),
                          .skipTotal = true};
    // A short page is the last; the server's own cap may be below the size asked for.
    for (int page = 1;; ++page) {
        const RecordPage answer = co_await client->getList(kScrobblesCollection, page, kHistoryPageSize, query);
        for (const QJsonObject &record : answer.items)
            rows.append(historyRow(record));
        const int pageSize = answer.perPage > 0 ? std::min(answer.perPage, kHistoryPageSize) : kHistoryPageSize;
        if (answer.items.isEmpty() || answer.items.size() < pageSize)
            break;
    }
    co_return rows;
}

}  // namespace velmora
