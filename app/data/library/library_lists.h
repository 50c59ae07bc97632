#pragma once

// The film and series libraries of every media server (Emby, Jellyfin, Plex) in source-list order: adult
// titles dropped, a title the servers share listed once (the first source's), sorted by title; and the
// rows built from them: the newest additions and the titles watched last. Xtream and M3U sources are not
// part of them.

#include "data/catalogue/catalogue_records.h"
#include "data/playback/playback_notifier.h"
#include "platform/state/state.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

using MovieEntries = QList<MovieEntry>;
using SeriesEntries = QList<SeriesEntry>;

inline constexpr qsizetype kRecentlyAddedLimit = 24;

// Emby, Jellyfin and Plex: the sources the library lists read.
[[nodiscard]] bool isLibrarySource(const IptvProvider &source);
// "<title lower-cased and trimmed>|<year>": two titles with one key are one title.
[[nodiscard]] QString libraryKey(const QString &title, const std::optional<QString> &year);
// The collected entries (source after source) without adult titles and repeats, sorted by lower-case title
// by code unit.
[[nodiscard]] MovieEntries mergeLibrary(MovieEntries collected);
[[nodiscard]] SeriesEntries mergeLibrary(SeriesEntries collected);
// The newest additions first (none counts as 0), at most kRecentlyAddedLimit.
[[nodiscard]] MovieEntries newestAdded(const MovieEntries &library);
[[nodiscard]] SeriesEntries newestAdded(const SeriesEntries &library);

// Where each id stands in a library (its first entry). The rows that recompute on every resume save look ids
// up here instead of walking the whole library.
struct LibraryIndex
{
    QHash<QString, qsizetype> positions;
};
[[nodiscard]] LibraryIndex indexById(const MovieEntries &library);
[[nodiscard]] LibraryIndex indexById(const SeriesEntries &library);
// The entry's place, or -1 when the library does not hold the id (or the index is not this library's).
[[nodiscard]] qsizetype entryIndex(const MovieEntries &library, const LibraryIndex &index, const QString &id);
[[nodiscard]] qsizetype entryIndex(const SeriesEntries &library, const LibraryIndex &index, const QString &id);

// The library's films with a resume position, the last updated first, at most limit.
[[nodiscard]] MovieEntries recentlyWatchedFilms(const MovieEntries &library, const LibraryIndex &index,
                                                const PlaybackPositions &positions, int limit);
// The library's series by the newest position of any of their episodes, at most limit.
[[nodiscard]] SeriesEntries recentlyWatchedSeries(const SeriesEntries &library, const LibraryIndex &index,
                                                  const PlaybackPositions &positions, int limit);

extern const FutureProvider<MovieEntries> allMoviesProvider;
extern const FutureProvider<SeriesEntries> allSeriesProvider;
// The library sources whose films (series) failed to load, which the lists above leave out: one line each,
// "<source name>: <what went wrong>", in source-list order.
extern const FutureProvider<QStringList> failedMovieSourcesProvider;
extern const FutureProvider<QStringList> failedSeriesSourcesProvider;
extern const FutureProvider<LibraryIndex> allMoviesIndexProvider;
extern const FutureProvider<LibraryIndex> allSeriesIndexProvider;
extern const FutureProvider<MovieEntries> recentlyAddedMoviesProvider;
extern const FutureProvider<SeriesEntries> recentlyAddedSeriesProvider;
// Keyed by the limit (at least 1).
extern const FutureProviderFamily<int, MovieEntries> recentlyWatchedMoviesProvider;
extern const FutureProviderFamily<int, SeriesEntries> recentlyWatchedSeriesProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, MovieEntries);
VELMORA_DECLARE_ELEMENTS(FUTURE, SeriesEntries);
VELMORA_DECLARE_ELEMENTS(FUTURE, LibraryIndex);
VELMORA_DECLARE_ELEMENTS(FUTURE, QStringList);

}  // namespace velmora
