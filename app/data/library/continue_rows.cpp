#include "data/library/continue_rows.h"

#include "data/catalogue/server_mapping.h"
#include "data/servers/emby_jellyfin_client.h"
#include "platform/json_values.h"


#include <algorithm>

namespace velmora {

namespace {

constexpr int kResumeImageWidth = 400;

int indexNumberOf(const QJsonValue &value)
{
    return int(jsonValueAsFittingInt(value).value_or(0));
}

double progressOf(std::optional<qint64> positionMs, std::optional<qint64> durationMs)
{
    if (!positionMs || !durationMs || *durationMs <= 0)
        return 0;
    return std::clamp(double(*positionMs) / double(*durationMs), 0.0, 1.0);
}

QString episodeSubtitle(int season, int number, const QString &title)
{
    return u'S' + QString::number(season) + QStringLiteral(":E") + QString::number(number) + QStringLiteral(" \u2014 ")
        + title;
}

ContinueItem filmRow(const IptvProviderPtr &provider, VodItem film)
{
    ContinueItem row;
    row.provider = provider;
    row.kind = ContinueKind::movie;
    row.title = film.title;
    row.subtitle = film.year;
    row.image = film.poster;
    row.movie = std::move(film);
    return row;
}

// What an episode row of a server holds beyond its times.
struct ServerEpisode
{
    QString seriesNativeId;
    QString seriesTitle;
    QString seriesPoster;
    QString image;
    Episode episode;
};

ContinueItem serverEpisodeRow(const IptvProviderPtr &provider, const QString &rowTitle, ServerEpisode e)
{
    ContinueItem row;
    row.provider = provider;
    row.kind = ContinueKind::episode;
    row.title = rowTitle;
    row.subtitle = episodeSubtitle(e.episode.season, e.episode.number, e.episode.title);
    row.image = e.image;
    SeriesItem series;
    series.id = catalogue_ids::series(provider->id, e.seriesNativeId);
    series.providerId = provider->id;
    series.nativeId = e.seriesNativeId;
    series.title = e.seriesTitle;
    series.poster = e.seriesPoster;
    row.series = std::move(series);
    row.episode = std::move(e.episode);
    return row;
}

}  // namespace

FilmsByNativeId filmsByNativeId(QList<VodItem> films)
{
    FilmsByNativeId byId;
    for (VodItem &film : films) {
        const QString id = film.nativeId;
        byId.insert(id, std::move(film));
    }
    return byId;
}

std::optional<ContinueItem> embyResumeRow(const IptvProviderPtr &provider, const EmbyJellyfinClient &client,
                                          const EmbyItem &item, const FilmsByNativeId &films)
{
    const QJsonValue userData = item.value(QLatin1String("UserData"));
    std::optional<qint64> durationMs = jsonValueAsFittingInt(item.value(QLatin1String("RunTimeTicks")));
    std::optional<qint64> positionMs = jsonValueAsFittingInt(userData[QLatin1String("PlaybackPositionTicks")]);
    if (durationMs)
        *durationMs /= kEmbyTicksPerMs;
    if (positionMs)
        *positionMs /= kEmbyTicksPerMs;
    const QString type = jsonValueAsText(item.value(QLatin1String("Type")));
    std::optional<ContinueItem> row;
    if (type == QLatin1String("Movie")) {
        const auto film = films.constFind(jsonValueAsText(item.value(QLatin1String("Id"))));
        if (film == films.cend())
            return std::nullopt;
        row = filmRow(provider, *film);
    } else if (type == QLatin1String("Episode")) {
        const QString seriesName = jsonValueAsText(item.value(QLatin1String("SeriesName")));
        const QString name = jsonValueAsText(item.value(QLatin1String("Name")));
        const QJsonValue seriesId = item.value(QLatin1String("SeriesId"));
        const QString seriesNativeId = jsonValueAsText(seriesId);
        const bool hasSeries = !seriesId.isUndefined() && !seriesId.isNull();
        ServerEpisode e;
        e.seriesNativeId = seriesNativeId;
        e.seriesTitle = seriesName;
        e.seriesPoster = client.imageUrl(seriesNativeId, kResumeImageWidth);
        e.image = client.imageUrl(hasSeries ? seriesNativeId : jsonValueAsText(item.value(QLatin1String("Id"))),
                                  kResumeImageWidth);
        e.episode.nativeId = jsonValueAsText(item.value(QLatin1String("Id")));
        e.episode.season = indexNumberOf(item.value(QLatin1String("ParentIndexNumber")));
        e.episode.number = indexNumberOf(item.value(QLatin1String("IndexNumber")));
        e.episode.title = name;
        e.episode.ext = QStringLiteral("mkv");
        e.episode.durationMs = durationMs;
        row = serverEpisodeRow(provider, seriesName.isEmpty() ? name : seriesName, std::move(e));
    } else {
        return std::nullopt;
    }
    row->positionMs = positionMs;
    row->durationMs = durationMs;
    row->progress = progressOf(positionMs, durationMs);
    row->lastPlayedMs = server_mapping::embyDate(userData[QLatin1String("LastPlayedDate")]).value_or(0);
    return row;
}

std::optional<ContinueItem> plexOnDeckRow(const IptvProviderPtr &provider, const PlexClient &client,
                                          const PlexItem &item, const FilmsByNativeId &films)
{
    const std::optional<qint64> durationMs = jsonValueAsFittingInt(item.value(QLatin1String("duration")));
    const std::optional<qint64> positionMs = jsonValueAsFittingInt(item.value(QLatin1String("viewOffset")));
    const QString type = jsonValueAsText(item.value(QLatin1String("type")));
    std::optional<ContinueItem> row;
    if (type == QLatin1String("movie")) {
        const auto film = films.constFind(jsonValueAsText(item.value(QLatin1String("ratingKey"))));
        if (film == films.cend())
            return std::nullopt;
        row = filmRow(provider, *film);
    } else if (type == QLatin1String("episode")) {
        const auto textOf = [&item](const char *name) -> std::optional<QString> {
            const QJsonValue value = item.value(QLatin1String(name));
            if (value.isUndefined() || value.isNull())
                return std::nullopt;
            return jsonValueAsText(value);
        };
        const std::optional<QString> seriesThumb = textOf("grandparentThumb");
        ServerEpisode e;
        e.seriesNativeId = textOf("grandparentRatingKey").value_or(QString());
        e.seriesTitle = textOf("grandparentTitle").value_or(QString());
        e.seriesPoster = client.imageUrl(seriesThumb);
        e.image = client.imageUrl(seriesThumb ? seriesThumb : textOf("thumb"));
        e.episode.nativeId = textOf("ratingKey").value_or(QString());
        e.episode.season = indexNumberOf(item.value(QLatin1String("parentIndex")));
        e.episode.number = indexNumberOf(item.value(QLatin1String("index")));
        e.episode.title = textOf("title").value_or(QString());
        e.episode.ext = QStringLiteral("mkv");
        e.episode.durationMs = durationMs;
        const QString title = e.seriesTitle;
        row = serverEpisodeRow(provider, title, std::move(e));
    } else {
        return std::nullopt;
    }
    row->positionMs = positionMs;
    row->durationMs = durationMs;
    row->progress = progressOf(positionMs, durationMs);
    const std::optional<qint64> viewedAt = jsonValueAsFittingInt(item.value(QLatin1String("lastViewedAt")));
    row->lastPlayedMs = viewedAt ? *viewedAt * 1000 : 0;
    return row;
}

QList<ResumeCandidate> resumeCandidates(const PlaybackPositions &positions)
{
    QList<ResumeCandidate> candidates;
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        const qint64 p = it->positionSeconds;
        const qint64 d = it->durationSeconds;
        if (p >= kContinueMinSeconds && (d == 0 || p < d - kContinueEndMarginSeconds))
            candidates.append({it.key(), *it});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const ResumeCandidate &a, const ResumeCandidate &b) {
        return a.position.updatedAtMs > b.position.updatedAtMs;
    });
    return candidates;
}

QList<ContinueItem> localFilmRows(const QList<ResumeCandidate> &candidates, const MovieEntries &library,
                                  const LibraryIndex &index, const QSet<QString> &listedFilms)
{
    QList<ContinueItem> rows;
    for (const ResumeCandidate &c : candidates) {
        const qsizetype at = entryIndex(library, index, c.itemId);
        if (at < 0 || listedFilms.contains(c.itemId))
            continue;
        const MovieEntry &entry = library[at];
        const qint64 p = c.position.positionSeconds;
        const qint64 d = c.position.durationSeconds;
        ContinueItem row = filmRow(entry.provider, entry.item);
        row.positionMs = p * 1000;
        if (d > 0) {
            row.durationMs = d * 1000;
            row.progress = std::clamp(double(p) / double(d), 0.0, 1.0);
        }
        row.lastPlayedMs = c.position.updatedAtMs;
        rows.append(std::move(row));
    }
    return rows;
}

QList<SeriesCandidate> seriesCandidates(const QList<ResumeCandidate> &candidates, const SeriesEntries &library,
                                        const LibraryIndex &index, const QSet<QString> &listedSeries)
{
    QList<SeriesCandidate> picks;
    QSet<QString> taken;
    for (const ResumeCandidate &c : candidates) {
        if (!c.position.seriesKey || !c.itemId.contains(QLatin1String(":episode:")))
            continue;
        const QString &series = *c.position.seriesKey;
        if (listedSeries.contains(series) || taken.contains(series))
            continue;
        const qsizetype at = entryIndex(library, index, series);
        if (at < 0)
            continue;
        taken.insert(series);
        picks.append({c, library[at]});
    }
    // Already newest first; a later failure is not made up for by the eleventh.
    return picks.mid(0, kContinueLocalSeriesLimit);
}

ContinueItem localEpisodeRow(const IptvProviderPtr &provider, const SeriesItem &series, const Episode &episode,
                             const PlaybackPosition &position)
{
    ContinueItem row;
    row.provider = provider;
    row.kind = ContinueKind::episode;
    row.title = series.title;
    row.subtitle = episodeSubtitle(episode.season, episode.number, episode.title);
    row.image = series.poster;
    row.positionMs = position.positionSeconds * 1000;
    row.durationMs = position.durationSeconds >= 1 ? std::optional<qint64>(position.durationSeconds * 1000)
                                                   : episode.durationMs;
    if (row.durationMs && *row.durationMs >= 1)
        row.progress = std::clamp(double(*row.positionMs) / double(*row.durationMs), 0.0, 1.0);
    row.series = series;
    row.episode = episode;
    row.lastPlayedMs = position.updatedAtMs;
    return row;
}

void sortByLastPlayed(QList<ContinueItem> &rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ContinueItem &a, const ContinueItem &b) { return a.lastPlayedMs > b.lastPlayedMs; });
}

QList<ContinueItem> withoutHidden(const QList<ContinueItem> &rows, const QStringList &hidden)
{
    if (hidden.isEmpty())
        return rows;
    const QSet<QString> keys(hidden.cbegin(), hidden.cend());
    QList<ContinueItem> shown;
    for (const ContinueItem &row : rows) {
        if (!keys.contains(row.key()))
            shown.append(row);
    }
    return shown;
}

}  // namespace velmora
