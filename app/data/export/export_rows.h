#pragma once

// The rows of a data export: favourites and resume positions of the current profile, and the account's
// playback events. A row's cells keep their order, which is the order of the CSV columns and of the JSON
// members: a file format.

#include "data/account/sync/sync_repo.h"
#include "data/playback/playback_notifier.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora {

struct ExportCell
{
    QString key;
    QJsonValue value;  // null when absent

    bool operator==(const ExportCell &) const = default;
};
using ExportRow = QList<ExportCell>;

[[nodiscard]] QList<ExportRow> favoritesRows(const QStringList &channelIds);
// In the order the store yields them; "updatedAt" as local time without a zone.
[[nodiscard]] QList<ExportRow> resumeRows(const PlaybackPositions &positions);
// One row of a "scrobbles" record.
[[nodiscard]] ExportRow historyRow(const QJsonObject &record);

// The signed-in account's events of every profile, newest first, fetched page by page; none signed out.
// Failures reach the caller.
[[nodiscard]] QCoro::Task<QList<ExportRow>> historyRows(std::shared_ptr<SyncRepo> sync);

inline constexpr int kHistoryPageSize = 500;

}  // namespace velmora
