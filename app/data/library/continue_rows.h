#pragma once

// The rules of the continue-watching row: the media servers' own resume lists as rows, the local resume
// positions that qualify, one episode per series, the order and the hidden keys.

#include "data/catalogue/catalogue_records.h"
#include "data/library/library_lists.h"
#include "data/playback/playback_notifier.h"
#include "data/servers/emby_items.h"
#include "data/servers/plex_client.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

class EmbyJellyfinClient;

// Local rows need this much watched, and this much left.
inline constexpr qint64 kContinueMinSeconds = 30;
inline constexpr qint64 kContinueEndMarginSeconds = 60;
// Local episode rows: the newest series only.
inline constexpr qsizetype kContinueLocalSeriesLimit = 10;

struct ResumeCandidate
{
    QString itemId;
    PlaybackPosition position;
};

struct SeriesCandidate
{
    ResumeCandidate candidate;
    SeriesEntry entry;
};

// The films of a reply by their server ids, as the list readers read them from the reply's bytes.
using FilmsByNativeId = QHash<QString, VodItem>;
[[nodiscard]] FilmsByNativeId filmsByNativeId(QList<VodItem> films);

// An Emby/Jellyfin resume item or a Plex on-deck item as a row, a film as films holds it; none for anything
// but a film or episode.
[[nodiscard]] std::optional<ContinueItem> embyResumeRow(const IptvProviderPtr &provider,
                                                        const EmbyJellyfinClient &client, const EmbyItem &item,
                                                        const FilmsByNativeId &films);
[[nodiscard]] std::optional<ContinueItem> plexOnDeckRow(const IptvProviderPtr &provider, const PlexClient &client,
                                                        const PlexItem &item, const FilmsByNativeId &films);

// Positions of at least kContinueMinSeconds that are not near their end (or have no duration), newest first.
[[nodiscard]] QList<ResumeCandidate> resumeCandidates(const PlaybackPositions &positions);
// A row for each candidate that is a library film no server row lists, in the candidates' order.
[[nodiscard]] QList<ContinueItem> localFilmRows(const QList<ResumeCandidate> &candidates, const MovieEntries &library,
                                                const LibraryIndex &index, const QSet<QString> &listedFilms);
// The newest episode candidate of each library series no server row lists, newest first, at most
// kContinueLocalSeriesLimit series.
[[nodiscard]] QList<SeriesCandidate> seriesCandidates(const QList<ResumeCandidate> &candidates,
                                                      const SeriesEntries &library, const LibraryIndex &index,
                                                      const QSet<QString> &listedSeries);
[[nodiscard]] ContinueItem localEpisodeRow(const IptvProviderPtr &provider, const SeriesItem &series,
                                           const Episode &episode, const PlaybackPosition &position);

// Last played first; rows without a time last.
void sortByLastPlayed(QList<ContinueItem> &rows);
[[nodiscard]] QList<ContinueItem> withoutHidden(const QList<ContinueItem> &rows, const QStringList &hidden);

}  // namespace velmora
