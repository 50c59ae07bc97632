#include "data/catalogue/catalogue_limits.h"
#include "data/catalogue/server_json_fields.h"
#include "data/catalogue/server_records.h"
#include "data/servers/emby_items.h"

#include <type_traits>

namespace velmora::server_records {

// Named, as sources are compiled in batches and file-local names must not meet.
namespace emby_reading {

using namespace server_json;

const QString kUntitled = QStringLiteral("Untitled");
const QString kServerExt = QStringLiteral("mkv");
const QString kNoItems = QStringLiteral("The server's reply has no Items list");
constexpr int kPosterWidth = 400;
constexpr int kCastThumbWidth = 200;
// About the smallest item a library list sends with its fields: enough to reserve the list once or twice.
constexpr qsizetype kTypicalItemBytes = 1000;

std::optional<qint64> ticksToMs(Reader &reader, sj::value value)
{
    const std::optional<qint64> ticks = integer(reader, value);
    return ticks ? std::optional(*ticks / kEmbyTicksPerMs) : std::nullopt;
}

struct UserData
{
    std::optional<qint64> positionMs;
    std::optional<qint64> unplayed;
    bool favourite = false;
};

UserData readUserData(Reader &reader, sj::value value)
{
    UserData data;
    if (typeOf(reader, value) != sj::json_type::object) {
        reader.skip(value);
        return data;
    }
    sj::object object;
    reader.check(value.get_object().get(object));
    forEachField(reader, object, [&](std::string_view key, sj::value field) {
        if (key == "PlaybackPositionTicks")
            data.positionMs = ticksToMs(reader, field);
        else if (key == "IsFavorite")
            data.favourite = isTrue(reader, field);
        else if (key == "UnplayedItemCount")
            data.unplayed = count(reader, field);
        else
            reader.skip(field);
    });
    return data;
}

// Actors only, in order, at most kCastLimit; the rest is read past unmapped.
QList<CastMember> readCast(Reader &reader, sj::value value, const EmbyImageUrls &images)
{
    QList<CastMember> cast;
    forEachObject(reader, value, [&](sj::object &person) {
        CastMember member;
        QString id;
        bool actor = false;
        bool pictured = false;
        forEachField(reader, person, [&](std::string_view key, sj::value field) {
            if (key == "Type")
                actor = textIs(reader, field, "Actor");
            else if (key == "Name")
                member.name = presentText(reader, field);
            else if (key == "Role")
                member.role = text(reader, field);
            else if (key == "Id")
                id = presentText(reader, field);
            else if (key == "PrimaryImageTag") {
                pictured = typeOf(reader, field) != sj::json_type::null;
                reader.skip(field);
            }
            else
                reader.skip(field);
        });
        if (cast.size() == kCastLimit || !actor)
            return;
        if (pictured)
            member.thumb = images.url(id, kCastThumbWidth);
        cast.append(std::move(member));
    });
    return cast;
}

// The first media source's container; "mkv" without one.
QString firstContainer(Reader &reader, sj::value value, SharedTexts &shared)
{
    std::optional<QString> container;
    bool first = true;
    if (typeOf(reader, value) != sj::json_type::array) {
        reader.skip(value);
        return kServerExt;
    }
    sj::array sources;
    reader.check(value.get_array().get(sources));
    for (auto element : sources) {
        sj::value source;
        reader.check(std::move(element).get(source));
        if (!first || typeOf(reader, source) != sj::json_type::object) {
            first = false;
            reader.skip(source);
            continue;
        }
        first = false;
        sj::object object;
        reader.check(source.get_object().get(object));
        forEachField(reader, object, [&](std::string_view key, sj::value field) {
            if (key == "Container")
                container = text(reader, field, &shared);
            else
                reader.skip(field);
        });
    }
    return container.value_or(kServerExt);
}

std::optional<QString> firstText(Reader &reader, sj::value value)
{
    const QList<QString> all = texts(reader, value);
    return all.isEmpty() ? std::nullopt : std::optional(all.first());
}

// One item of a film or series list, its fields in whatever order the server wrote them.
template <typename Record>
Record readItem(Reader &reader, sj::object &object, const EmbyListContext &context, SharedTexts &shared)
{
    constexpr bool isFilm = std::is_same_v<Record, VodItem>;
    Record record;
    record.providerId = context.providerId;
    std::optional<QString> title;
    UserData userData;
    if constexpr (isFilm)
        record.ext = kServerExt;
    forEachField(reader, object, [&](std::string_view key, sj::value value) {
        if (key == "Id")
            record.nativeId = presentText(reader, value);
        else if (key == "Name")
            title = text(reader, value);
        else if (key == "Overview")
            record.plot = text(reader, value);
        else if (key == "ProductionYear")
            record.year = text(reader, value, &shared);
        else if (key == "CommunityRating")
            record.rating = text(reader, value, &shared);
        else if (key == "OfficialRating")
            record.ageRating = text(reader, value, &shared);
        else if (key == "DateCreated") {
            const FieldValue date = reader.read(value);
            record.addedAtMs = date.kind == FieldValue::Kind::text ? embyDate(date.textValue()) : std::nullopt;
        } else if (key == "Genres")
            record.genres = texts(reader, value, &shared);
        else if (key == "Studios")
            record.studios = namesOf(reader, value, "Name", &shared);
        else if (key == "People")
            record.cast = readCast(reader, value, context.images);
        else if (key == "UserData")
            userData = readUserData(reader, value);
        else if constexpr (isFilm) {
            if (key == "MediaSources")
                record.ext = firstContainer(reader, value, shared);
            else if (key == "RunTimeTicks")
                record.durationMs = ticksToMs(reader, value);
            else if (key == "Taglines")
                record.tagline = firstText(reader, value);
            else
                reader.skip(value);
        } else {
            reader.skip(value);
        }
    });
    record.title = title.value_or(kUntitled);
    record.poster = context.images.url(record.nativeId, kPosterWidth);
    record.isFavorite = userData.favourite;
    if constexpr (isFilm) {
        record.id = catalogue_ids::film(context.providerId, record.nativeId);
        record.viewOffsetMs = userData.positionMs;
    } else {
        record.id = catalogue_ids::series(context.providerId, record.nativeId);
        record.unplayedCount = userData.unplayed;
    }
    return record;
}

// Calls onItem(reader, object) for each object of the reply's "Items" list.
template <typename OnItem>
void forEachItem(QByteArray &text, OnItem &&onItem)
{
    Reader reader(text);
    sj::object root = rootObject(reader, kNoItems);
    readMember(reader, root, "Items", kNoItems, [&](sj::value items) {
        if (!forEachObject(reader, items, [&](sj::object &object) { onItem(reader, object); }))
            throw WrongShape{kNoItems};
    });
    reader.expectEnd();
}

template <typename Record>
QList<Record> readList(QByteArray body, const EmbyListContext &context, const char *list)
{
    const qsizetype estimate = std::min(body.size() / kTypicalItemBytes, kMaxCatalogueEntries);
    return xtream::json::mapReply(std::move(body), "/Items", [&](QByteArray &text, const QString &) {
        QList<Record> records;
        records.reserve(estimate);
        SharedTexts shared;
        forEachItem(text, [&](Reader &reader, sj::object &object) {
            records.append(readItem<Record>(reader, object, context, shared));
            checkCatalogueCount(records.size(), list);
        });
        return records;
    });
}

Episode readEpisode(Reader &reader, sj::object &object)
{
    Episode episode;
    episode.ext = kServerExt;
    forEachField(reader, object, [&](std::string_view key, sj::value value) {
        if (key == "ParentIndexNumber")
            episode.season = requiredIndex(reader, value, "ParentIndexNumber");
        else if (key == "IndexNumber")
            episode.number = requiredIndex(reader, value, "IndexNumber");
        else if (key == "Id")
            episode.nativeId = presentText(reader, value);
        else if (key == "Name")
            episode.title = presentText(reader, value);
        else if (key == "Overview")
            episode.plot = text(reader, value);
        else if (key == "RunTimeTicks")
            episode.durationMs = ticksToMs(reader, value);
        else if (key == "OfficialRating")
            episode.ageRating = text(reader, value);
        else
            reader.skip(value);
    });
    return episode;
}

}  // namespace emby_reading

QList<VodItem> embyFilms(QByteArray body, const EmbyListContext &context)
{
    return emby_reading::readList<VodItem>(std::move(body), context, "film list");
}

QList<SeriesItem> embySeries(QByteArray body, const EmbyListContext &context)
{
    return emby_reading::readList<SeriesItem>(std::move(body), context, "series list");
}

SeriesDetail embySeriesDetail(QByteArray body)
{
    return xtream::json::mapReply(std::move(body), "/Shows/Episodes", [](QByteArray &text, const QString &) {
        SeriesDetail detail;
        emby_reading::forEachItem(text, [&](server_json::Reader &reader, server_json::sj::object &object) {
            Episode episode = emby_reading::readEpisode(reader, object);
            const int season = episode.season;
            detail.season(season).append(std::move(episode));
        });
        detail.sortEpisodes();
        return detail;
    });
}

}  // namespace velmora::server_records
