#pragma once

// What the film and series pages show, as plain functions of the records they watch: the resume point and
// its bar, the download button's state, the episode to watch next, the channels they play and the links
// they share.

#include "data/catalogue/catalogue_records.h"
#include "data/downloads/download.h"
#include "data/playback/playback_position.h"
#include "data/tmdb/tmdb_records.h"
#include "ui/widgets/line_glyphs.h"

#include <QMap>
#include <QString>

#include <optional>

namespace velmora {

// Below this a resume point reads as "start from the beginning".
inline constexpr qint64 kResumeThresholdMs = 30'000;

// The film's own resume point from the position saved here, in ms: none under 30 s, within the last
// minute of a known saved duration, or without a positive film duration.
[[nodiscard]] std::optional<qint64> localResume(const std::optional<PlaybackPosition> &saved,
                                                std::optional<qint64> durationMs);
// The server's view offset whatever its value when it has one, else the local point.
[[nodiscard]] std::optional<qint64> filmResumePoint(const VodItem &film, const std::optional<PlaybackPosition> &saved);
[[nodiscard]] bool showsResume(std::optional<qint64> resumeMs);
// The poster's bar, 0..1; 0 (no bar) unless both are known, the duration at least 1 and the ratio above 0.
[[nodiscard]] double resumeFraction(std::optional<qint64> resumeMs, std::optional<qint64> durationMs);

// What pressing the download button does in each of its states.
enum class DownloadAction { enqueue, cancel, remove, retry };

struct DownloadButtonState
{
    LineGlyph glyph = LineGlyph::download;
    QString label;
    DownloadAction action = DownloadAction::enqueue;
    bool accent = false;
};

[[nodiscard]] DownloadButtonState downloadButtonState(const std::optional<Download> &download);

// Watched: a saved position at 95 % or more of a positive saved duration.
[[nodiscard]] bool isWatched(const std::optional<PlaybackPosition> &saved);
// The first unwatched episode over every season in ascending order; none when all are watched.
[[nodiscard]] std::optional<Episode> computeNextUp(const SeriesDetail &detail, const QMap<QString, PlaybackPosition> &saved,
                                                   const QString &providerId);
// An episode row's bar, 0..1: from 30 s on and not within the last minute of a known saved duration;
// none otherwise (the row shows the plot).
[[nodiscard]] std::optional<double> episodeProgress(const std::optional<PlaybackPosition> &saved);
// The year a series is looked up with on TMDB: the first four characters of a year text of four or more.
[[nodiscard]] std::optional<QString> seriesLookupYear(const std::optional<QString> &year);
[[nodiscard]] QList<int> ascendingSeasons(const SeriesDetail &detail);

// "velmora://movie/<source>/<native id>" and "velmora://series/<source>/<native id>".
[[nodiscard]] QString filmShareLink(const QString &providerId, const QString &nativeId);
[[nodiscard]] QString seriesShareLink(const QString &providerId, const QString &nativeId);

// A trailer or extra, played as live from its own URL.
[[nodiscard]] Channel extraChannel(const QString &providerId, const ExtraItem &extra);

// The text when there is some; an empty text counts as none.
[[nodiscard]] std::optional<QString> nonEmptyText(const std::optional<QString> &text);

// The film's TMDB look-up: its title, its year text as it is, as a film.
[[nodiscard]] TmdbQuery filmLookup(const VodItem &film);
[[nodiscard]] TmdbQuery seriesLookup(const SeriesItem &series);

}  // namespace velmora
