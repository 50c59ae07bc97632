#pragma once

// A resume position. Stored (per profile, under "playback_positions.<profile id>") as a JSON object with
// the keys "p", "d", "t", "n" and, for an episode, "pid": a stored format.

#include "platform/json_writer.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

struct PlaybackPosition
{
    qint64 positionSeconds = 0;       // "p"
    qint64 durationSeconds = 0;       // "d", 0 when the player had none
    qint64 updatedAtMs = 0;           // "t", epoch milliseconds
    QString title;                    // "n"
    std::optional<QString> seriesKey; // "pid"

    // "p" is required and must be a number (truncated); "d" and "t" are truncated, 0 when absent; "n" is
    // any value as text; "pid" optional text. A wrong type is a ProgrammingError.
    [[nodiscard]] static PlaybackPosition fromJson(const QJsonObject &json);
    [[nodiscard]] QJsonObject toJson() const;
    // The stored keys in the order of the fields.
    [[nodiscard]] static const JsonOrder &jsonOrder();
    // p / d limited to 0..1; 0 when d is below 1.
    [[nodiscard]] double fraction() const;

    bool operator==(const PlaybackPosition &) const = default;
};

}  // namespace velmora
