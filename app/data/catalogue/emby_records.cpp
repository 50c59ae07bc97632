#include "data/catalogue/catalogue_limits.h"
#include "data/catalogue/field_texts.h"
#include "data/catalogue/record_pages.h"
#include "data/catalogue/server_json_fields.h"
#include "data/catalogue/server_records.h"
#include "data/servers/emby_items.h"

#include <algorithm>
#include <type_traits>

namespace velmora::server_records {

// Named, as sources are compiled in batches and file-local names must not meet.
namespace emby_reading {

using namespace server_json;
using namespace field_texts;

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

// What one list's items share: repeated texts, and the image addresses' parts after the item id.
struct ListReading
{
    const EmbyListContext &context;
    SharedTexts shared;
    QString posterAfterId = context.images.afterId(kPosterWidth);
    QString castAfterId = context.images.afterId(kCastThumbWidth);
};

// A value taken as text that must be there: "" for null or missing.
TextOf presentTextOf(const FieldValue &value)
{
    TextOf text = textOf(value);
    text.present = true;
    return text;
}

// Whether an id goes into an image address as it is (server ids do), so that it needs no encoding.
bool isPlainUrlComponent(const TextOf &id)
{
    const auto plain = [](auto c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
               || c == '_' || c == '~';
    };
    if (id.utf8.data())
        return std::all_of(id.utf8.begin(), id.utf8.end(), plain);
    return std::all_of(id.text.begin(), id.text.end(), [&](QChar c) { return plain(c.unicode()); });
}

// An image address written into a record's texts: the items base, the id, then what follows it.
struct ImageText
{
    const EmbyImageUrls &images;
    const TextOf &id;
    const QString &afterId;
    int width;

    [[nodiscard]] bool inTexts() const { return isPlainUrlComponent(id); }
    [[nodiscard]] qsizetype room() const
    {
        return inTexts() ? images.itemsBase.size() + id.room() + afterId.size() : 0;
    }
    RecordTexts::Place add(RecordTexts &texts) const
    {
        if (!inTexts())
            return {};
        texts.append(images.itemsBase);
        appendText(texts, id);
        texts.append(afterId);
        return texts.finishText();
    }
    [[nodiscard]] QString take(const RecordTexts &texts, RecordTexts::Place place) const
    {
        if (inTexts())
            return texts.text(place);
        return images.url(id.utf8.data() ? QString::fromUtf8(id.utf8.data(), qsizetype(id.utf8.size())) : id.text,
                          width);
    }
};

// One cast member's texts in one allocation: its name, role and picture.
CastMember castMember(const TextOf &name, const TextOf &role, const std::optional<ImageText> &thumb)
{
    RecordTexts texts(name.room() + role.room() + (thumb ? thumb->room() : 0));
    const RecordTexts::Place namePlace = addText(texts, name);
    const RecordTexts::Place rolePlace = role.present ? addText(texts, role) : RecordTexts::Place{};
    const RecordTexts::Place thumbPlace = thumb ? thumb->add(texts) : RecordTexts::Place{};
    CastMember member;
    member.name = texts.text(namePlace);
    member.role = optionalText(texts, role, rolePlace);
    if (thumb)
        member.thumb = thumb->take(texts, thumbPlace);
    return member;
}

// Actors only, in order, at most kCastLimit; the rest is read past unmapped.
QList<CastMember> readCast(Reader &reader, sj::value value, const ListReading &list)
{
    QList<CastMember> cast;
    forEachObject(reader, value, [&](sj::object &person) {
        FieldValue name;
        FieldValue role;
        FieldValue id;
        bool actor = false;
        bool pictured = false;
        forEachField(reader, person, [&](std::string_view key, sj::value field) {
            if (key == "Type")
                actor = textIs(reader, field, "Actor");
            else if (key == "Name")
                name = reader.read(field);
            else if (key == "Role")
                role = reader.read(field);
            else if (key == "Id")
                id = reader.read(field);
            else if (key == "PrimaryImageTag") {
                pictured = typeOf(reader, field) != sj::json_type::null;
                reader.skip(field);
            }
            else
                reader.skip(field);
        });
        if (cast.size() == kCastLimit || !actor)
            return;
        const TextOf idText = presentTextOf(id);
        std::optional<ImageText> thumb;
        if (pictured)
            thumb.emplace(ImageText{list.context.images, idText, list.castAfterId, kCastThumbWidth});
        cast.append(castMember(presentTextOf(name), textOf(role), thumb));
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

// The first entry of a list as text ("" for null); not present for an empty list or no list.
TextOf firstText(Reader &reader, sj::value value)
{
    if (typeOf(reader, value) != sj::json_type::array) {
        reader.skip(value);
        return {};
    }
    sj::array list;
    reader.check(value.get_array().get(list));
    TextOf first;
    for (auto element : list) {
        sj::value entry;
        reader.check(std::move(element).get(entry));
        if (first.present)
            reader.skip(entry);
        else
            first = presentTextOf(reader.read(entry));
    }
    return first;
}

// The item's own texts in one allocation: id (with the native id as its end), title, plot, tagline, poster.
template <typename Record>
void setItemTexts(Record &record, const TextOf &nativeId, const TextOf &title, const TextOf &plot,
                  const TextOf &tagline, const ListReading &list)
{
    constexpr bool isFilm = std::is_same_v<Record, VodItem>;
    const QLatin1StringView kind = isFilm ? QLatin1StringView(":vod:") : QLatin1StringView(":series:");
    const ImageText poster{list.context.images, nativeId, list.posterAfterId, kPosterWidth};
    const QString &providerId = list.context.providerId;
    RecordTexts texts(providerId.size() + kind.size() + nativeId.room() + title.room() + plot.room()
                      + tagline.room() + poster.room());
    texts.append(providerId);
    texts.appendLatin1(std::string_view(kind.data(), std::size_t(kind.size())));
    appendText(texts, nativeId);
    const RecordTexts::Place id = texts.finishText();
    const RecordTexts::Place titlePlace = title.present ? addText(texts, title) : RecordTexts::Place{};
    const RecordTexts::Place plotPlace = plot.present ? addText(texts, plot) : RecordTexts::Place{};
    const RecordTexts::Place taglinePlace = tagline.present ? addText(texts, tagline) : RecordTexts::Place{};
    const RecordTexts::Place posterPlace = poster.add(texts);
    record.id = texts.text(id);
    record.nativeId = texts.text(id.from(providerId.size() + kind.size()));
    record.title = title.present ? texts.text(titlePlace) : kUntitled;
    record.plot = optionalText(texts, plot, plotPlace);
    if constexpr (isFilm)
        record.tagline = optionalText(texts, tagline, taglinePlace);
    record.poster = poster.take(texts, posterPlace);
}

// One item of a film or series list, its fields in whatever order the server wrote them.
template <typename Record>
Record readItem(Reader &reader, sj::object &object, ListReading &list)
{
    constexpr bool isFilm = std::is_same_v<Record, VodItem>;
    Record record;
    record.providerId = list.context.providerId;
    FieldValue nativeId;
    FieldValue title;
    FieldValue plot;
    TextOf tagline;
    UserData userData;
    if constexpr (isFilm)
        record.ext = kServerExt;
    forEachField(reader, object, [&](std::string_view key, sj::value value) {
        if (key == "Id")
            nativeId = reader.read(value);
        else if (key == "Name")
            title = reader.read(value);
        else if (key == "Overview")
            plot = reader.read(value);
        else if (key == "ProductionYear")
            record.year = text(reader, value, &list.shared);
        else if (key == "CommunityRating")
            record.rating = text(reader, value, &list.shared);
        else if (key == "OfficialRating")
            record.ageRating = text(reader, value, &list.shared);
        else if (key == "DateCreated") {
            const FieldValue date = reader.read(value);
            record.addedAtMs = date.kind == FieldValue::Kind::text ? embyDate(date.textValue()) : std::nullopt;
        } else if (key == "Genres")
            record.genres = texts(reader, value, &list.shared);
        else if (key == "Studios")
            record.studios = namesOf(reader, value, "Name", &list.shared);
        else if (key == "People")
            record.cast = readCast(reader, value, list);
        else if (key == "UserData")
            userData = readUserData(reader, value);
        else if constexpr (isFilm) {
            if (key == "MediaSources")
                record.ext = firstContainer(reader, value, list.shared);
            else if (key == "RunTimeTicks")
                record.durationMs = ticksToMs(reader, value);
            else if (key == "Taglines")
                tagline = firstText(reader, value);
            else
                reader.skip(value);
        } else {
            reader.skip(value);
        }
    });
    setItemTexts(record, presentTextOf(nativeId), textOf(title), textOf(plot), tagline, list);
    record.isFavorite = userData.favourite;
    if constexpr (isFilm)
        record.viewOffsetMs = userData.positionMs;
    else
        record.unplayedCount = userData.unplayed;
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
        adviseHugePages(records);
        ListReading reading{context, {}};
        forEachItem(text, [&](Reader &reader, sj::object &object) {
            records.append(readItem<Record>(reader, object, reading));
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
