#pragma once

// One catch-up recording as the recordings list keeps it. Stored in "recordings.v1": the field names are
// the JSON keys and the status is stored by name, so neither may be renamed without a migration.

#include "platform/json_writer.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

// Stored by name.
enum class RecordingStatus { downloading, completed, failed, cancelled };

[[nodiscard]] QString recordingStatusName(RecordingStatus status);
// Throws ProgrammingError for a name it does not know.
[[nodiscard]] RecordingStatus recordingStatusFromName(const QString &name);

struct Recording
{
    QString id;
    QString channelId;
    QString channelName;
    QString title;
    std::optional<QString> logo;
    QString sourceUrl;
    QString filePath;
    QDateTime programmeStart;
    QDateTime programmeStop;
    QDateTime createdAt;
    RecordingStatus status = RecordingStatus::downloading;
    qint64 bytesDownloaded = 0;
    std::optional<qint64> bytesTotal;
    std::optional<QString> error;

    struct Changes
    {
        std::optional<RecordingStatus> status{};
        std::optional<qint64> bytesDownloaded{};
        std::optional<qint64> bytesTotal{};
        std::optional<QString> error{};
    };
    // A value that is not given keeps the old one.
    [[nodiscard]] Recording copyWith(const Changes &changes) const;

    // Throws ProgrammingError when a required field is missing or of the wrong type.
    [[nodiscard]] static Recording fromJson(const QJsonObject &json);
    [[nodiscard]] QJsonObject toJson() const;
    // The stored keys in the order of the fields.
    [[nodiscard]] static const JsonOrder &jsonOrder();

    bool operator==(const Recording &) const = default;
};

// How a failure names what a recording fetched.
[[nodiscard]] QString recordingItemWords();

}  // namespace velmora
