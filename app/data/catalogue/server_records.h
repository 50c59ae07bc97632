#pragma once

// Emby, Jellyfin and Plex replies read straight from their bodies into catalogue records, without a JSON
// tree: pure, so the loader runs them on a worker and the fuzzer drives them with any bytes. Malformed JSON
// throws Exception; a reply of the wrong shape, or a season or episode number that is present but no
// number, throws ProgrammingError, and one past 64 bits Exception; a list past kMaxCatalogueEntries throws
// CatalogueTooLarge. Entries of a list that are no objects are skipped.

#include "data/catalogue/catalogue_records.h"
#include "data/servers/list_pages.h"
#include "data/servers/server_image_urls.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

namespace velmora::server_records {

// What one load's records need besides the reply: the source's id and the image URLs of its client.
struct EmbyListContext
{
    QString providerId;
    EmbyImageUrls images;
};

struct PlexListContext
{
    QString providerId;
    PlexImageUrls images;
};

// Replies whose "Items" list holds the items: the film and series lists, and a series' episodes.
[[nodiscard]] QList<VodItem> embyFilms(QByteArray body, const EmbyListContext &context);
[[nodiscard]] QList<SeriesItem> embySeries(QByteArray body, const EmbyListContext &context);
// One page of a paged list: its records and the count of the whole list the reply states (Emby and
// Jellyfin "TotalRecordCount", Plex "totalSize"; none when absent or no count).
using paging::ListPage;
[[nodiscard]] ListPage<VodItem> embyFilmsPage(QByteArray body, const EmbyListContext &context);
[[nodiscard]] ListPage<SeriesItem> embySeriesPage(QByteArray body, const EmbyListContext &context);
// The episodes by "ParentIndexNumber", each season sorted by number.
[[nodiscard]] SeriesDetail embySeriesDetail(QByteArray body);
// One page of a series' episodes, in the reply's order.
[[nodiscard]] ListPage<Episode> embyEpisodesPage(QByteArray body);

// Replies whose "MediaContainer" object holds a "Metadata" list (missing gives an empty list).
[[nodiscard]] QList<VodItem> plexFilms(QByteArray body, const PlexListContext &context);
[[nodiscard]] QList<SeriesItem> plexSeries(QByteArray body, const PlexListContext &context);
[[nodiscard]] ListPage<VodItem> plexFilmsPage(QByteArray body, const PlexListContext &context);
[[nodiscard]] ListPage<SeriesItem> plexSeriesPage(QByteArray body, const PlexListContext &context);

struct PlexSeason
{
    int number = 0;
    std::optional<QString> ratingKey;
};
[[nodiscard]] QList<PlexSeason> plexSeasons(QByteArray body);
[[nodiscard]] ListPage<PlexSeason> plexSeasonsPage(QByteArray body);
// One season's episodes in the reply's order.
[[nodiscard]] QList<Episode> plexEpisodes(QByteArray body, int season);
[[nodiscard]] ListPage<Episode> plexEpisodesPage(QByteArray body, int season);

// Epoch milliseconds of an ISO-8601 date and time (floored before 1970; no zone is UTC; offsets up to
// ±14:00); none for anything else.
[[nodiscard]] std::optional<qint64> embyDate(QStringView text);
// The same from the UTF-8 bytes of the text, without making the text.
[[nodiscard]] std::optional<qint64> embyDate(std::string_view utf8);

}  // namespace velmora::server_records
