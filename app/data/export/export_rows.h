#pragma once

// The rows of a data export: favourites and resume positions of the current profile, and the account's
// playback events. A row's cells keep their order, which is the order of the CSV columns and of the JSON
// members: a file format.

#include "data/account/sync/sync_repo.h"
#include "data/catalogue/catalogue_records.h"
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
// One per stored position, in the order the store yields them; "updatedAt" as local time without a zone.
// A position stored without a title takes the title of the continue-watching entry it belongs to, where
// one is listed, else its own id.
[[nodiscard]] QList<ExportRow> resumeRows(const PlaybackPositions &positions, const QList<ContinueItem> &listed = {});
[[nodiscard]] ExportRow resumeRow(const QString &itemId, const PlaybackPosition &position);
// One row of a "scrobbles" record.
[[nodiscard]] ExportRow historyRow(const QJsonObject &record);

struct LoadedExport
{
    QList<ExportRow> rows;
    bool stoppedAtBound = false;  // a full last page when kHistoryMaxPages were read: there may be more
};

// The signed-in account's events of every profile, newest first, fetched page by page until a short or
// empty page, a page with nothing new (a server that ignores the page number) or kHistoryMaxPages pages;
// none signed out. Failures reach the caller.
[[nodiscard]] QCoro::Task<LoadedExport> historyRows(std::shared_ptr<SyncRepo> sync);

inline constexpr int kHistoryPageSize = 500;
inline constexpr int kHistoryMaxPages = 20;

}  // namespace velmora
