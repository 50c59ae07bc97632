#pragma once

// What the downloads and recordings lists show of each record, worked out without a window: the byte and
// date texts, the row of each status (icon, subtitle, progress, buttons) and the channel that plays a
// finished file.

#include "data/channel.h"
#include "data/downloads/download.h"
#include "data/recordings/recording.h"
#include "ui/widgets/line_glyphs.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

enum class OfflineAction { play, cancel, retry, remove };
// The colour of an icon or a line, taken from the theme where the row is painted.
enum class OfflineTone { tertiary, disabled, accent, error };

struct OfflineProgress
{
    std::optional<double> fraction;  // 0..1; none: the total is not known, the bar moves
    QString bytes;                   // "1.5 MB / 3.0 MB", or the count alone without a total

    bool operator==(const OfflineProgress &) const = default;
};

struct OfflineRow
{
    QString id;
    QString title;
    LineGlyph glyph = LineGlyph::download;
    OfflineTone glyphTone = OfflineTone::tertiary;
    bool boxedGlyph = false;  // a recording's icon sits in a rounded box
    QString subtitle;
    OfflineTone subtitleTone = OfflineTone::tertiary;
    std::optional<OfflineProgress> progress;
    QString note;  // under a recording's line: its error (two lines at most) or "Cancelled"
    OfflineTone noteTone = OfflineTone::tertiary;
    QList<OfflineAction> actions;

    bool operator==(const OfflineRow &) const = default;
};

[[nodiscard]] QString actionTooltip(OfflineAction action);

namespace downloads_screen {

// Bytes as "1023 B", "1.5 KB", "1024.0 MB", "1.00 GB".
[[nodiscard]] QString fmt(qint64 bytes);
// A determinate block with a total of at least 1 byte, a moving one otherwise.
[[nodiscard]] OfflineProgress progress(qint64 downloaded, std::optional<qint64> total);
// retryable: the download can start again (its full address is known), so a failed or cancelled row
// offers Retry.
[[nodiscard]] OfflineRow row(const Download &download, bool retryable = false);
// Newest first; equal times keep no particular order.
[[nodiscard]] QList<Download> newestFirst(QList<Download> downloads);
// The download's file, under the provider named before the id's first ":" (the whole id without one).
[[nodiscard]] Channel channel(const Download &download);

}  // namespace downloads_screen

namespace recordings_screen {

// The programme start in local time as "3/7 09:05".
[[nodiscard]] QString dateLabel(const QDateTime &start);
// retryable: the recording can start again, so a failed or cancelled row offers Retry.
[[nodiscard]] OfflineRow recordingTile(const Recording &recording, bool retryable = false);
// The recording's file, as "rec:<id>" under the provider named before the channel id's first ":".
[[nodiscard]] Channel channel(const Recording &recording);

}  // namespace recordings_screen

}  // namespace velmora
