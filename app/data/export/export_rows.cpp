/*
 * Turns favourites, resume positions and account playback events into ordered key/value rows for
 * the text writers. The first two are built directly from data the caller passes in. The events
 * are fetched from the account's server one page at a time, and each record goes through the same
 * fixed key list. Absent values become JSON null rather than missing cells, so the rows of one
 * export share the same columns.
 */
#include "data/export/export_rows.h"

#include "data/account/records/record_filter.h"
#include "data/account/sync/scrobble_repo.h"
#include "data/library/continue_entries.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QSet>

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

QList<ExportRow> resumeRows(const PlaybackPositions &positions, const QList<ContinueItem> &listed)
{
    QHash<QString, QString> listedTitles;
    // Indexed by the resume key, the same key the positions map uses, so the lookup below matches.
    // Blank titles are left out so that such an entry falls through to the id.
    for (const ContinueItem &item : listed)
        if (!item.title.trimmed().isEmpty())
            listedTitles.insert(continueResumeKey(item), item.title);
    QList<ExportRow> rows;
    rows.reserve(positions.size());
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        // A copy: the filled-in title goes into the export only, not into the stored positions.
        PlaybackPosition position = it.value();
        if (position.title.trimmed().isEmpty())
            position.title = listedTitles.value(it.key(), it.key());
        rows.append(resumeRow(it.key(), position));
    }
    return rows;
}

ExportRow resumeRow(const QString &itemId, const PlaybackPosition &p)
{
    const QString updated = QDateTime::fromMSecsSinceEpoch(p.updatedAtMs).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return ExportRow{ExportCell{QStringLiteral("itemId"), itemId},
                     ExportCell{QStringLiteral("title"), p.title},
                     ExportCell{QStringLiteral("parentId"), p.seriesKey ? QJsonValue(*p.seriesKey) : QJsonValue()},
                     ExportCell{QStringLiteral("positionSec"), p.positionSeconds},
                     ExportCell{QStringLiteral("durationSec"), p.durationSeconds},
                     ExportCell{QStringLiteral("updatedAt"), updated}};
}

ExportRow historyRow(const QJsonObject &record)
{
    ExportRow row;
    // This list fixes both which fields are exported and their order; other fields of the record
    // are dropped.
    for (const char *key : {"created", "channelId", "title", "action", "positionMs", "durationMs", "parentId"})
        row.append(ExportCell{QString::fromLatin1(key), recordValue(record, QString::fromLatin1(key))});
    return row;
}

QCoro::Task<LoadedExport> historyRows(std::shared_ptr<SyncRepo> sync)
{
    LoadedExport result;
    const std::optional<QString> user = sync ? sync->userId() : std::nullopt;
    if (!sync || !sync->isSignedIn() || !sync->connection() || !user)
        co_return result;
    // The coroutine holds its own reference, so the client outlives each suspended request even if
    // the connection is dropped meanwhile.
    const std::shared_ptr<RecordApiClient> client = sync->connection()->sharedClient();
    const ListQuery query{.filter = buildFilter({{QStringLiteral("user"), FilterOp::Equal, *user}}),
                          .sort = QStringLiteral("-created"),
                          .skipTotal = true};
    // A record without an id counts by its whole text.
    const auto identity = [](const QJsonObject &record) {
        const QString id = record.value(QLatin1String("id")).toString();
        return id.isEmpty() ? QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)) : id;
    };
    // Newest first, an event added between two requests shifts the rest down: the 500th record of
    // page 1 comes back as the first of page 2 and must not be exported twice.
    QSet<QString> seen;
    // A short page is the last; the server's own cap may be below the size asked for.
    for (int page = 1;; ++page) {
        const RecordPage answer = co_await client->getList(kScrobblesCollection, page, kHistoryPageSize, query);
        bool anyNew = false;
        for (const QJsonObject &record : answer.items) {
            const QString id = identity(record);
            if (seen.contains(id))
                continue;
            seen.insert(id);
            anyNew = true;
            result.rows.append(historyRow(record));
        }
        // With a server cap of 200, a page of 200 is full and the loop goes on; measured against
        // 500 it would look short and end the export early.
        const int pageSize = answer.perPage > 0 ? std::min(answer.perPage, kHistoryPageSize) : kHistoryPageSize;
        if (!anyNew || answer.items.size() < pageSize)
            break;
        // Tested after the short-page check, so a short 20th page ends the loop as complete.
        if (page == kHistoryMaxPages) {
            result.stoppedAtBound = true;
            break;
        }
    }
    co_return result;
}

}  // namespace velmora
