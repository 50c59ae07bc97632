/*
 * Turns saved positions, catalogue records and downloads into the values the detail pages show,
 * without keeping any state. Film resume points and episode bars share the same two cut-offs
 * through nearTheEnd() and kMinimumSavedSeconds, so changing either moves both. The next-up search
 * relies on isWatched(), which has a separate, relative limit.
 */
#include "ui/screens/library/detail/detail_rules.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr qint64 kMinimumSavedSeconds = 30;
constexpr qint64 kEndMarginSeconds = 60;
constexpr double kWatchedFraction = 0.95;

// A duration of 0 means unknown and is never near the end. With 3600 s it holds from 3540 s on;
// with 60 s or less the limit is 0 or lower, so any position from 0 up counts.
bool nearTheEnd(const PlaybackPosition &saved)
{
    return saved.durationSeconds != 0 && saved.positionSeconds >= saved.durationSeconds - kEndMarginSeconds;
}

}  // namespace

std::optional<qint64> localResume(const std::optional<PlaybackPosition> &saved, std::optional<qint64> durationMs)
{
    if (!saved || saved->positionSeconds < kMinimumSavedSeconds || nearTheEnd(*saved))
        return std::nullopt;
    if (!durationMs || *durationMs <= 0)
        return std::nullopt;
    // The saved share is applied to the film's own duration, which may differ from the saved one:
    // 0.25 of a film of 7,200,000 ms gives 1,800,000 ms.
    return qint64(std::floor(saved->fraction() * double(*durationMs)));
}

std::optional<qint64> filmResumePoint(const VodItem &film, const std::optional<PlaybackPosition> &saved)
{
    // A server offset of 0 counts as an answer too: the saved position is then not consulted and
    // showsResume() says no.
    if (film.viewOffsetMs)
        return film.viewOffsetMs;
    return localResume(saved, film.durationMs);
}

bool showsResume(std::optional<qint64> resumeMs)
{
    // Strictly above: 30,000 ms offers no resume, 30,001 ms does.
    return resumeMs && *resumeMs > kResumeThresholdMs;
}

double resumeFraction(std::optional<qint64> resumeMs, std::optional<qint64> durationMs)
{
    if (!resumeMs || !durationMs || *durationMs < 1)
        return 0.0;
    // 45,000 of 180,000 ms gives 0.25; a point past the end gives 1, a negative one 0.
    const double ratio = double(*resumeMs) / double(*durationMs);
    return ratio > 0 ? std::clamp(ratio, 0.0, 1.0) : 0.0;
}

DownloadButtonState downloadButtonState(const std::optional<Download> &download)
{
    if (!download)
        return {LineGlyph::download, QStringLiteral("Download"), DownloadAction::enqueue, false};
    switch (download->status) {
    case DownloadStatus::queued:
    case DownloadStatus::downloading: {
        const std::optional<qint64> total = download->bytesTotal;
        // No percentage can be formed without a positive total, so the label names the action
        // instead.
        if (!total || *total < 1)
            return {LineGlyph::stop, QStringLiteral("Cancel"), DownloadAction::cancel, false};
        // Rounded to the nearest whole: 5 of 8 bytes is 62.5 and reads "63%".
        const qint64 percent = std::llround(double(download->bytesDownloaded) / double(*total) * 100.0);
        return {LineGlyph::stop, QString::number(percent) + u'%', DownloadAction::cancel, false};
    }
    case DownloadStatus::completed:
        return {LineGlyph::checkCircle, QStringLiteral("Downloaded"), DownloadAction::remove, true};
    case DownloadStatus::failed:
    case DownloadStatus::cancelled:
        // Both leave the switch for the retry state below it.
        break;
    }
    return {LineGlyph::refresh, QStringLiteral("Retry download"), DownloadAction::retry, false};
}

bool isWatched(const std::optional<PlaybackPosition> &saved)
{
    return saved && saved->durationSeconds > 0 && saved->fraction() >= kWatchedFraction;
}

QList<int> ascendingSeasons(const SeriesDetail &detail)
{
    QList<int> numbers = detail.seasonNumbers();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::optional<Episode> computeNextUp(const SeriesDetail &detail, const QMap<QString, PlaybackPosition> &saved,
                                     const QString &providerId)
{
    for (const int season : ascendingSeasons(detail)) {
        QList<Episode> episodes = detail.episodes(season);
        // Stable, so episodes that share a number keep the order the record gave them.
        std::stable_sort(episodes.begin(), episodes.end(),
                         [](const Episode &a, const Episode &b) { return a.number < b.number; });
        for (const Episode &episode : episodes) {
            // An episode without a saved position counts as unwatched. With 1 and 3 watched and 2
            // at 40 %, the answer is 2: the earliest gap wins, not the one after the last watched.
            const auto found = saved.constFind(catalogue_ids::episode(providerId, episode.nativeId));
            if (!isWatched(found == saved.cend() ? std::nullopt : std::optional<PlaybackPosition>(*found)))
                return episode;
        }
    }
    return std::nullopt;
}

std::optional<double> episodeProgress(const std::optional<PlaybackPosition> &saved)
{
    // This end limit is in seconds and isWatched() uses a share, so they do not meet: at 540 of
    // 600 s the bar is gone, yet 90 % is not watched.
    if (!saved || saved->positionSeconds < kMinimumSavedSeconds || nearTheEnd(*saved))
        return std::nullopt;
    return saved->fraction();
}

std::optional<QString> seriesLookupYear(const std::optional<QString> &year)
{
    if (!year || year->size() < 4)
        return std::nullopt;
    // "2019-2023" gives "2019"; "201" is too short and gives none.
    return year->left(4);
}

QString filmShareLink(const QString &providerId, const QString &nativeId)
{
    return QStringLiteral("velmora://movie/") + providerId + u'/' + nativeId;
}

QString seriesShareLink(const QString &providerId, const QString &nativeId)
{
    return QStringLiteral("velmora://series/") + providerId + u'/' + nativeId;
}

Channel extraChannel(const QString &providerId, const ExtraItem &extra)
{
    Channel channel;
    channel.id = providerId + QStringLiteral(":extra:") + extra.id;
    channel.providerId = providerId;
    channel.name = extra.title;
    channel.url = extra.url;
    return channel;
}

std::optional<QString> nonEmptyText(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

TmdbQuery filmLookup(const VodItem &film)
{
    return TmdbQuery{film.title, film.year, TmdbKind::movie};
}

TmdbQuery seriesLookup(const SeriesItem &series)
{
    return TmdbQuery{series.title, seriesLookupYear(series.year), TmdbKind::tv};
}

}  // namespace velmora
