/*
 * Reads Plex replies into films, series, seasons and episodes, in one walk over the JSON. The
 * public functions pass their body to mapReply; inside it forEachMetadata finds the container's
 * entries and calls back for each, and the callback sorts the keys into a record. Films and series
 * share readItem, while seasons and episodes have short readers of their own. Keys may come in any
 * order, so whatever depends on several of them is settled after an entry's last key. A value that
 * no branch reads has to be skipped.
 */
#include "data/catalogue/catalogue_limits.h"
#include "data/catalogue/server_json_fields.h"
#include "data/catalogue/server_records.h"

#include <type_traits>

namespace velmora::server_records {

// Named, as sources are compiled in batches and file-local names must not meet.
namespace plex_reading {

using namespace server_json;

const QString kUntitled = QStringLiteral("Untitled");
// Set on each film and episode made here; no key of the reply is read for it.
const QString kServerExt = QStringLiteral("mkv");
const QString kNoContainer = QStringLiteral("The Plex server's reply has no MediaContainer");
// Serves only to size the first reservation in readList. An entry may be larger or smaller; a poor
// guess costs memory or a regrowth, not records.
constexpr qsizetype kTypicalItemBytes = 1000;

// Each role that is an object, at most kCastLimit; a thumb is absent, empty, a web address, or a server path.
QList<CastMember> readCast(Reader &reader, sj::value value, const PlexImageUrls &images)
{
    QList<CastMember> cast;
    forEachObject(reader, value, [&](sj::object &role) {
        CastMember member;
        forEachMember(reader, role, [&](std::string_view key, sj::value field) {
            if (key == "tag")
                member.name = presentText(reader, field);
            else if (key == "role")
                member.role = text(reader, field);
            else if (key == "thumb")
                member.thumb = text(reader, field);
            else
                reader.skip(field);
        });
        // This return ends one role, not the walk: roles past the limit are still read to their
        // end, so that the reader arrives behind the list, but they are not kept.
        if (cast.size() == kCastLimit)
            return;
        // A role without a thumb keeps it unset; only a thumb that was sent is turned into an
        // address.
        if (member.thumb)
            member.thumb = images.url(*member.thumb);
        cast.append(std::move(member));
    });
    return cast;
}

// The keys both kinds have come first, then those of the one being read, chosen at compile time
// because the other record type need not have the fields. shared belongs to the whole list and is
// passed on for values that recur between entries, such as years and genres, but not for titles or
// plots.
template <typename Record>
Record readItem(Reader &reader, sj::object &object, const PlexListContext &context, SharedTexts &shared)
{
    constexpr bool isFilm = std::is_same_v<Record, VodItem>;
    Record record;
    record.providerId = context.providerId;
    std::optional<QString> title;
    std::optional<QString> thumb;
    std::optional<QList<QString>> studios;
    std::optional<QString> studio;
    std::optional<qint64> leaves;
    std::optional<qint64> viewed;
    forEachMember(reader, object, [&](std::string_view key, sj::value value) {
        if (key == "ratingKey")
            record.nativeId = presentText(reader, value);
        else if (key == "title")
            title = text(reader, value);
        else if (key == "thumb")
            thumb = text(reader, value);
        else if (key == "summary")
            record.plot = text(reader, value);
        else if (key == "year")
            record.year = text(reader, value, &shared);
        else if (key == "rating")
            record.rating = text(reader, value, &shared);
        else if (key == "contentRating")
            record.ageRating = text(reader, value, &shared);
        else if (key == "addedAt")
            record.addedAtMs = instantFromSeconds(reader, value);
        else if (key == "Genre")
            record.genres = namesOf(reader, value, "tag", &shared);
        else if (key == "Studio") {
            // Real servers send one "studio" text instead; a null list is no list either.
            if (typeOf(reader, value) == sj::json_type::null)
                reader.skip(value);
            else
                studios = namesOf(reader, value, "tag", &shared);
        } else if (key == "studio")
            studio = text(reader, value, &shared);
        else if (key == "Role")
            record.cast = readCast(reader, value, context.images);
        else if constexpr (isFilm) {
            // Keys only a film has; a "leafCount" in a film's entry would be skipped like an
            // unknown key.
            if (key == "tagline")
                record.tagline = text(reader, value);
            else if (key == "duration")
                record.durationMs = span(reader, value);
            else if (key == "viewOffset")
                record.viewOffsetMs = span(reader, value);
            else
                reader.skip(value);
        } else {
            // Both counts are held aside, as either may come first and the difference needs the
            // two.
            if (key == "leafCount")
                leaves = count(reader, value);
            else if (key == "viewedLeafCount")
                viewed = count(reader, value);
            else
                reader.skip(value);
        }
    });
    // A blank title is no title a user could pick from a grid.
    record.title = title && !title->trimmed().isEmpty() ? *title : kUntitled;
    // Unlike a cast member's thumb, a missing one is still passed on here, as an empty text.
    record.poster = context.images.url(thumb.value_or(QString()));
    // A "Studio" list wins over the single "studio" text, even when the list is empty and
    // whichever came first. The single text becomes a list of one; an empty text adds no studio.
    if (studios)
        record.studios = std::move(*studios);
    else if (studio && !studio->isEmpty())
        record.studios = {*studio};
    // The id is built from nativeId, so it has to wait until all keys are read.
    if constexpr (isFilm) {
        record.id = catalogue_ids::film(context.providerId, record.nativeId);
        record.ext = kServerExt;
    } else {
        record.id = catalogue_ids::series(context.providerId, record.nativeId);
        // With 10 episodes of which 7 are viewed, 3 are unplayed. If either count is missing,
        // unplayedCount is left as it was.
        if (leaves && viewed)
            record.unplayedCount = *leaves - *viewed;
    }
    return record;
}

// Calls onItem(reader, object) for each object of the MediaContainer's "Metadata" list; with total, also
// sets it to the container's "totalSize" (what the whole list holds when the reply is a part of it).
template <typename OnItem>
void forEachMetadata(QByteArray &text, OnItem &&onItem, std::optional<qint64> *total = nullptr)
{
    // onItem runs during the walk, and "totalSize" may stand behind "Metadata", so total is
    // settled only when this function returns. Without that key *total is left untouched.
    Reader reader(text);
    sj::object root = rootObject(reader, kNoContainer);
    readMember(reader, root, "MediaContainer", kNoContainer, [&](sj::value container) {
        if (typeOf(reader, container) != sj::json_type::object)
            throw WrongShape{kNoContainer};
        sj::object object;
        reader.check(container.get_object().get(object));
        forEachMember(reader, object, [&](std::string_view key, sj::value value) {
            if (key == "Metadata")
                forEachObject(reader, value, [&](sj::object &item) { onItem(reader, item); });
            else if (key == "totalSize" && total)
                *total = count(reader, value);
            else
                reader.skip(value);
        });
    });
    // Comes after the last callback, so it can still fail when all records are made; the callers
    // return theirs only afterwards.
    reader.expectEnd();
}

template <typename Record>
QList<Record> readList(QByteArray body, const PlexListContext &context, const char *list,
                       std::optional<qint64> *total = nullptr)
{
    // Taken before body is moved away. A reply of 250,000 bytes reserves room for 250 records, one
    // of 800 bytes for none, and no reply for more than kMaxCatalogueEntries.
    const qsizetype estimate = std::min(body.size() / kTypicalItemBytes, kMaxCatalogueEntries);
    return xtream::json::mapReply(std::move(body), "/library/sections/all", [&](QByteArray &text, const QString &) {
        QList<Record> records;
        records.reserve(estimate);
        SharedTexts shared;
        forEachMetadata(
            text,
            [&](Reader &reader, sj::object &object) {
                records.append(readItem<Record>(reader, object, context, shared));
                // Checked at each entry, so that a list over the limit is given up while it is
                // read, not once all its records are made.
                checkCatalogueCount(records.size(), list);
            },
            total);
        return records;
    });
}

}  // namespace plex_reading

QList<VodItem> plexFilms(QByteArray body, const PlexListContext &context)
{
    return plex_reading::readList<VodItem>(std::move(body), context, "film list");
}

QList<SeriesItem> plexSeries(QByteArray body, const PlexListContext &context)
{
    return plex_reading::readList<SeriesItem>(std::move(body), context, "series list");
}

// For reading a list in parts: total stays empty when the reply states none, and PagedList then
// goes by its page size instead.
ListPage<VodItem> plexFilmsPage(QByteArray body, const PlexListContext &context)
{
    ListPage<VodItem> page;
    page.records = plex_reading::readList<VodItem>(std::move(body), context, "film list", &page.total);
    return page;
}

ListPage<SeriesItem> plexSeriesPage(QByteArray body, const PlexListContext &context)
{
    ListPage<SeriesItem> page;
    page.records = plex_reading::readList<SeriesItem>(std::move(body), context, "series list", &page.total);
    return page;
}

// For callers that take the reply as the whole list: the stated total is dropped.
QList<PlexSeason> plexSeasons(QByteArray body)
{
    return plexSeasonsPage(std::move(body)).records;
}

ListPage<PlexSeason> plexSeasonsPage(QByteArray body)
{
    return xtream::json::mapReply(std::move(body), "/children", [](QByteArray &text, const QString &) {
        ListPage<PlexSeason> page;
        QList<PlexSeason> &seasons = page.records;
        plex_reading::forEachMetadata(text, [&](server_json::Reader &reader, server_json::sj::object &object) {
            PlexSeason season;
            server_json::forEachMember(reader, object, [&](std::string_view key, server_json::sj::value value) {
                // Seasons keep the order of the reply; nothing here sorts them by number.
                if (key == "index")
                    season.number = server_json::requiredIndex(reader, value, "index");
                else if (key == "ratingKey")
                    season.ratingKey = server_json::text(reader, value);
                else
                    reader.skip(value);
            });
            seasons.append(std::move(season));
        }, &page.total);
        return page;
    });
}

QList<Episode> plexEpisodes(QByteArray body, int season)
{
    return plexEpisodesPage(std::move(body), season).records;
}

ListPage<Episode> plexEpisodesPage(QByteArray body, int season)
{
    return xtream::json::mapReply(std::move(body), "/children", [season](QByteArray &text, const QString &) {
        ListPage<Episode> page;
        QList<Episode> &episodes = page.records;
        plex_reading::forEachMetadata(text, [&](server_json::Reader &reader, server_json::sj::object &object) {
            Episode episode;
            // The season is the caller's and goes to every episode of the reply; no key of an
            // entry changes it.
            episode.season = season;
            episode.ext = plex_reading::kServerExt;
            // A blank title is not replaced by kUntitled here, as readItem does for films and
            // series.
            server_json::forEachMember(reader, object, [&](std::string_view key, server_json::sj::value value) {
                if (key == "index")
                    episode.number = server_json::requiredIndex(reader, value, "index");
                else if (key == "ratingKey")
                    episode.nativeId = server_json::presentText(reader, value);
                else if (key == "title")
                    episode.title = server_json::presentText(reader, value);
                else if (key == "summary")
                    episode.plot = server_json::text(reader, value);
                else if (key == "duration")
                    episode.durationMs = server_json::span(reader, value);
                else if (key == "contentRating")
                    episode.ageRating = server_json::text(reader, value);
                else
                    reader.skip(value);
            });
            episodes.append(std::move(episode));
        }, &page.total);
        return page;
    });
}

}  // namespace velmora::server_records
