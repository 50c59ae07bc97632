#pragma once

// One film or episode saved for offline viewing, as a profile's downloads list keeps it. Stored in
// "downloads.v1.<profile id>": the field names are the JSON keys and the status is stored by name, so
// neither may be renamed without a migration.

#include "platform/json_writer.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

// Stored by name.
enum class DownloadStatus { queued, downloading, completed, failed, cancelled };

[[nodiscard]] QString downloadStatusName(DownloadStatus status);
// An unknown or missing name reads as queued.
[[nodiscard]] DownloadStatus downloadStatusFromName(const QString &name);

struct Download
{
    QString id;
    QString title;
    std::optional<QString> poster;
    QString url;
    QString filePath;
    DownloadStatus status = DownloadStatus::queued;
    qint64 bytesDownloaded = 0;
    std::optional<qint64> bytesTotal;
    std::optional<QString> error;
    qint64 updatedAtMs = 0;
    bool autoDownloaded = false;

    struct Changes
    {
        std::optional<DownloadStatus> status{};
        std::optional<qint64> bytesDownloaded{};
        std::optional<qint64> bytesTotal{};
        std::optional<QString> error{};
        std::optional<qint64> updatedAtMs{};
    };
    // A value that is not given keeps the old one.
    [[nodiscard]] Download copyWith(const Changes &changes) const;

    // Throws ProgrammingError when id, title, url or filePath is not text. A missing updatedAtMs reads as
    // nowMs.
    [[nodiscard]] static Download fromJson(const QJsonObject &json, qint64 nowMs);
    // Absent values are written as null.
    [[nodiscard]] QJsonObject toJson() const;
    // The stored keys in the order of the fields.
    [[nodiscard]] static const JsonOrder &jsonOrder();

    bool operator==(const Download &) const = default;
};

// The id with every character other than A-Z, a-z, 0-9, ".", "_" and "-" made "_" ("p1:vod:42" gives
// "p1_vod_42"), so no id can lead a file out of its folder.
[[nodiscard]] QString safeDownloadId(const QString &id);
// "<folder>/<safe id>.<extension>", the extension reduced to a short plain one ("mp4" otherwise).
[[nodiscard]] QString downloadFilePath(const QString &folder, const QString &id, const QString &extension);

// How a failure names what the download fetched: "this episode" or "this film".
[[nodiscard]] QString downloadItemWords(const QString &id);

}  // namespace velmora
