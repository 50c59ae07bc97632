#include "data/catalogue/catalogue_limits.h"
#include "data/catalogue/emby_item_runs.h"
#include "data/catalogue/field_texts.h"
#include "data/catalogue/json_key_match.h"
#include "data/catalogue/record_pages.h"
#include "data/catalogue/server_json_fields.h"
#include "data/catalogue/server_records.h"
#include "data/servers/emby_items.h"
#include "platform/parallel_runs.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <type_traits>
#include <vector>

namespace velmora::server_records {
inline namespace VELMORA_JSON_KERNEL_NS {

// Named, as sources are compiled in batches and file-local names must not meet.
namespace emby_reading {

using namespace server_json;
using namespace field_texts;

// Functions, not globals: a processor-specific copy of this file must run no code of its own at start-up.
QString untitled()
{
    return QStringLiteral("Untitled");
}

QString serverExt()
{
    return QStringLiteral("mkv");
}

QString noItems()
{
    return QStringLiteral("The server's reply has no Items list");
}
constexpr int kPosterWidth = 400;
constexpr int kCastThumbWidth = 200;
// About the smallest item a library list sends with its fields: enough to reserve the list once or twice.
constexpr qsizetype kTypicalItemBytes = 1000;

std::optional<qint64> ticksToMs(Reader &reader, sj::value value)
{
    const std::optional<qint64> ticks = span(reader, value);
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
    forEachMember(reader, object, [&](std::string_view key, sj::value field) {
        if (isKey(key, "PlaybackPositionTicks"))
            data.positionMs = ticksToMs(reader, field);
        else if (isKey(key, "IsFavorite"))
            data.favourite = isTrue(reader, field);
        else if (isKey(key, "UnplayedItemCount"))
            data.unplayed = count(reader, field);
        else
            reader.skip(field);
    });
    return data;
}

// An actor's texts as the reply holds them, until the item's texts are written.
struct CastText
{
    TextOf name;
    TextOf role;
    TextOf id;
    bool pictured = false;
    bool plainId = false;
    RecordTexts::Place namePlace;
    RecordTexts::Place rolePlace;
    RecordTexts::Place thumbPlace;
};

// What one list's items share: repeated texts, the image addresses' parts after the item id, the
// buffer an item's actors are gathered in, and the buffers the records' texts are cut from. One thread's.
struct ListReading
{
    ListReading(const EmbyListContext &listContext, qsizetype expectedChars)
        : context(listContext)
        , chunks(expectedChars)
    {
    }

    const EmbyListContext &context;
    SharedTexts shared;
    QString posterAfterId = context.images.afterId(kPosterWidth);
    QString castAfterId = context.images.afterId(kCastThumbWidth);
    std::vector<CastText> cast;
    TextChunks chunks;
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

// An image address written into a record's texts: the items base, the id, then what follows it. An id that
// needs encoding gets an address of its own.
class ImageText
{
public:
    // inTexts: isPlainUrlComponent(id), which a caller that makes several of one id finds once.
    ImageText(const EmbyImageUrls &images, const TextOf &id, const QString &afterId, int width, bool inTexts)
        : m_images(images)
        , m_id(id)
        , m_afterId(afterId)
        , m_width(width)
        , m_inTexts(inTexts)
    {
    }

    [[nodiscard]] qsizetype room() const
    {
        return m_inTexts ? m_images.itemsBase.size() + m_id.room() + m_afterId.size() : 0;
    }
    RecordTexts::Place add(RecordTexts &texts) const
    {
        if (!m_inTexts)
            return {};
        texts.append(m_images.itemsBase);
        appendText(texts, m_id);
        texts.append(m_afterId);
        return texts.finishText();
    }
    [[nodiscard]] QString take(const RecordTexts &texts, RecordTexts::Place place) const
    {
        if (m_inTexts)
            return texts.text(place);
        const QString id = m_id.utf8.data() ? QString::fromUtf8(m_id.utf8.data(), qsizetype(m_id.utf8.size())) : m_id.text;
        return m_images.url(id, m_width);
    }

private:
    const EmbyImageUrls &m_images;
    const TextOf &m_id;
    const QString &m_afterId;
    int m_width;
    bool m_inTexts;
};

// Whether the value is anything but null.
bool isThere(Reader &reader, sj::value value)
{
    if (plainText(value).data())
        return true;
    const bool there = typeOf(reader, value) != sj::json_type::null;
    reader.skip(value);
    return there;
}

// Actors only, in order, at most kCastLimit, gathered into list.cast; the rest is read past unmapped.
void readCast(Reader &reader, sj::value value, ListReading &list)
{
    list.cast.clear();
    forEachObject(reader, value, [&](sj::object &person) {
        FieldValue name;
        FieldValue role;
        FieldValue id;
        bool actor = false;
        bool pictured = false;
        forEachMember(reader, person, [&](std::string_view key, sj::value field) {
            if (isKey(key, "Type"))
                actor = textIs(reader, field, "Actor");
            else if (isKey(key, "Name"))
                name = valueOf(reader, field);
            else if (isKey(key, "Role"))
                role = valueOf(reader, field);
            else if (isKey(key, "Id"))
                id = valueOf(reader, field);
            else if (isKey(key, "PrimaryImageTag"))
                pictured = isThere(reader, field);
            else
                reader.skip(field);
        });
        if (qsizetype(list.cast.size()) == kCastLimit || !actor)
            return;
        CastText &member = list.cast.emplace_back();
        member.name = presentTextOf(name);
        member.role = textOf(role);
        member.id = presentTextOf(id);
        member.pictured = pictured;
        member.plainId = pictured && isPlainUrlComponent(member.id);
    });
}

// The first media source's container; "mkv" without one.
QString firstContainer(Reader &reader, sj::value value, SharedTexts &shared)
{
    std::optional<QString> container;
    bool first = true;
    if (typeOf(reader, value) != sj::json_type::array) {
        reader.skip(value);
        return serverExt();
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
        forEachMember(reader, object, [&](std::string_view key, sj::value field) {
            if (isKey(key, "Container"))
                container = text(reader, field, &shared);
            else
                reader.skip(field);
        });
    }
    return container.value_or(serverExt());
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
            first = presentTextOf(valueOf(reader, entry));
    }
    return first;
}

// The texts of one item as the reply holds them, until they are written into the record.
struct ItemTexts
{
    FieldValue nativeId;
    FieldValue title;
    FieldValue plot;
    TextOf tagline;
};

ImageText castThumb(const CastText &member, const ListReading &list)
{
    return ImageText(list.context.images, member.id, list.castAfterId, kCastThumbWidth, member.plainId);
}

// The actors' texts, written after the item's own.
void addCastTexts(RecordTexts &texts, ListReading &list)
{
    for (CastText &member : list.cast) {
        member.namePlace = addText(texts, member.name);
        if (member.role.present)
            member.rolePlace = addText(texts, member.role);
        if (member.pictured)
            member.thumbPlace = castThumb(member, list).add(texts);
    }
}

qsizetype castRoom(const ListReading &list)
{
    qsizetype room = 0;
    for (const CastText &member : list.cast) {
        room += member.name.room() + member.role.room();
        if (member.pictured)
            room += castThumb(member, list).room();
    }
    return room;
}

QList<CastMember> takeCast(const RecordTexts &texts, const ListReading &list)
{
    QList<CastMember> cast;
    cast.reserve(qsizetype(list.cast.size()));
    for (const CastText &member : list.cast) {
        CastMember &made = cast.emplaceBack();
        made.name = texts.text(member.namePlace);
        made.role = optionalText(texts, member.role, member.rolePlace);
        if (member.pictured)
            made.thumb = castThumb(member, list).take(texts, member.thumbPlace);
    }
    return cast;
}

// All of an item's texts in one allocation: id (with the native id as its end), title, plot, tagline, poster,
// then each actor's name, role and picture.
template <typename Record>
void setItemTexts(Record &record, const ItemTexts &item, ListReading &list)
{
    constexpr bool isFilm = std::is_same_v<Record, VodItem>;
    const QLatin1StringView kind = isFilm ? QLatin1StringView(":vod:") : QLatin1StringView(":series:");
    const TextOf nativeId = presentTextOf(item.nativeId);
    const TextOf title = textOf(item.title);
    const TextOf plot = textOf(item.plot);
    const TextOf &tagline = item.tagline;
    const ImageText poster(list.context.images, nativeId, list.posterAfterId, kPosterWidth,
                           isPlainUrlComponent(nativeId));
    const QString &providerId = list.context.providerId;
    RecordTexts texts(providerId.size() + kind.size() + nativeId.room() + title.room() + plot.room()
                          + tagline.room() + poster.room() + castRoom(list),
                      list.chunks);
    texts.append(providerId);
    texts.appendLatin1(std::string_view(kind.data(), std::size_t(kind.size())));
    appendText(texts, nativeId);
    const RecordTexts::Place id = texts.finishText();
    const RecordTexts::Place titlePlace = title.present ? addText(texts, title) : RecordTexts::Place{};
    const RecordTexts::Place plotPlace = plot.present ? addText(texts, plot) : RecordTexts::Place{};
    const RecordTexts::Place taglinePlace = tagline.present ? addText(texts, tagline) : RecordTexts::Place{};
    const RecordTexts::Place posterPlace = poster.add(texts);
    addCastTexts(texts, list);
    record.id = texts.text(id);
    record.nativeId = texts.text(id.from(providerId.size() + kind.size()));
    record.title = title.present ? texts.text(titlePlace) : untitled();
    // A blank name is no title a user could pick from a grid.
    if (record.title.trimmed().isEmpty())
        record.title = untitled();
    record.plot = optionalText(texts, plot, plotPlace);
    if constexpr (isFilm)
        record.tagline = optionalText(texts, tagline, taglinePlace);
    record.poster = poster.take(texts, posterPlace);
    if (!list.cast.empty())
        record.cast = takeCast(texts, list);
}

enum class ItemField : std::uint8_t {
    other,
    id,
    name,
    overview,
    productionYear,
    communityRating,
    officialRating,
    dateCreated,
    genres,
    studios,
    people,
    userData,
    mediaSources,
    runTimeTicks,
    taglines,
};

ItemField itemField(std::string_view key)
{
    switch (key.size()) {
    case 2:
        return isKey(key, "Id") ? ItemField::id : ItemField::other;
    case 4:
        return isKey(key, "Name") ? ItemField::name : ItemField::other;
    case 6:
        return isKey(key, "Genres") ? ItemField::genres : isKey(key, "People") ? ItemField::people : ItemField::other;
    case 7:
        return isKey(key, "Studios") ? ItemField::studios : ItemField::other;
    case 8:
        return isKey(key, "Overview")   ? ItemField::overview
               : isKey(key, "UserData") ? ItemField::userData
               : isKey(key, "Taglines") ? ItemField::taglines
                                        : ItemField::other;
    case 11:
        return isKey(key, "DateCreated") ? ItemField::dateCreated : ItemField::other;
    case 12:
        return isKey(key, "MediaSources")   ? ItemField::mediaSources
               : isKey(key, "RunTimeTicks") ? ItemField::runTimeTicks
                                            : ItemField::other;
    case 14:
        return isKey(key, "ProductionYear")   ? ItemField::productionYear
               : isKey(key, "OfficialRating") ? ItemField::officialRating
                                              : ItemField::other;
    case 15:
        return isKey(key, "CommunityRating") ? ItemField::communityRating : ItemField::other;
    default:
        return ItemField::other;
    }
}

std::optional<qint64> dateOf(const FieldValue &date)
{
    if (date.kind != FieldValue::Kind::text)
        return std::nullopt;
    return date.plainText.data() ? embyDate(date.plainText) : embyDate(date.text);
}

// A field only films have; false when the key is none of them.
bool readFilmField(Reader &reader, ItemField field, sj::value value, VodItem &record, ItemTexts &item,
                   ListReading &list)
{
    switch (field) {
    case ItemField::mediaSources:
        record.ext = firstContainer(reader, value, list.shared);
        return true;
    case ItemField::runTimeTicks:
        record.durationMs = ticksToMs(reader, value);
        return true;
    case ItemField::taglines:
        item.tagline = firstText(reader, value);
        return true;
    default:
        return false;
    }
}

// One field of an item of a film or series list.
template <typename Record>
void readItemField(Reader &reader, std::string_view key, sj::value value, Record &record, ItemTexts &item,
                   UserData &userData, ListReading &list)
{
    const ItemField field = itemField(key);
    switch (field) {
    case ItemField::id:
        item.nativeId = valueOf(reader, value);
        return;
    case ItemField::name:
        item.title = valueOf(reader, value);
        return;
    case ItemField::overview:
        item.plot = valueOf(reader, value);
        return;
    case ItemField::productionYear:
        record.year = text(reader, value, &list.shared);
        return;
    case ItemField::communityRating:
        record.rating = text(reader, value, &list.shared);
        return;
    case ItemField::officialRating:
        record.ageRating = text(reader, value, &list.shared);
        return;
    case ItemField::dateCreated:
        record.addedAtMs = dateOf(valueOf(reader, value));
        return;
    case ItemField::genres:
        record.genres = texts(reader, value, &list.shared);
        return;
    case ItemField::studios:
        record.studios = namesOf(reader, value, "Name", &list.shared);
        return;
    case ItemField::people:
        readCast(reader, value, list);
        return;
    case ItemField::userData:
        userData = readUserData(reader, value);
        return;
    default:
        break;
    }
    if constexpr (std::is_same_v<Record, VodItem>) {
        if (readFilmField(reader, field, value, record, item, list))
            return;
    }
    reader.skip(value);
}

// One item of a film or series list, its fields in whatever order the server wrote them, read into record.
template <typename Record>
void readItem(Reader &reader, sj::object &object, Record &record, ListReading &list)
{
    record.providerId = list.context.providerId;
    if constexpr (std::is_same_v<Record, VodItem>)
        record.ext = serverExt();
    ItemTexts item;
    UserData userData;
    list.cast.clear();
    forEachMember(reader, object, [&](std::string_view key, sj::value value) {
        readItemField(reader, key, value, record, item, userData, list);
    });
    setItemTexts(record, item, list);
    record.isFavorite = userData.favourite;
    if constexpr (std::is_same_v<Record, VodItem>)
        record.viewOffsetMs = userData.positionMs;
    else
        record.unplayedCount = userData.unplayed;
}

template <typename Record>
QList<Record> readList(QByteArray body, const EmbyListContext &context, const char *list,
                       std::optional<qint64> *total = nullptr)
{
    const qsizetype estimate = std::min(body.size() / kTypicalItemBytes, kMaxCatalogueEntries);
    // Libraries' replies take about half as many UTF-16 characters of texts as they have bytes.
    const qsizetype expectedChars = body.size() / 2;
    return xtream::json::mapReply(std::move(body), "/Items", [&](QByteArray &text, const QString &) {
        // The items of a reply read whole, or of a list after the first.
        QList<Record> records;
        std::optional<ListReading> reading;
        // The runs of a big reply's list, each thread with a reading of its own.
        std::optional<xtream::json::RecordsInPlace<Record>> inRuns;
        std::deque<ListReading> threadReadings;
        qsizetype inRunsCount = 0;
        EmbyItemReading items;
        items.item = [&](Reader &reader, sj::object &object) {
            if (!reading) {
                reading.emplace(context, inRuns ? 0 : expectedChars);
                if (!inRuns) {
                    records.reserve(estimate);
                    adviseHugePages(records);
                }
            }
            // Read in its place in the list: a record is big, and moving it in costs a copy of it.
            readItem(reader, object, records.emplaceBack(), *reading);
            checkCatalogueCount(inRunsCount + records.size(), list);
        };
        items.beginRuns = [&](const JsonListBatches &batches, int threads) {
            checkCatalogueCount(batches.elements, list);
            inRunsCount = batches.elements;
            inRuns.emplace(batches);
            for (int slot = 0; slot < threads; ++slot)
                threadReadings.emplace_back(context, expectedChars / threads);
        };
        items.runItem = [&](qsizetype run, int slot, Reader &reader, sj::object &object) {
            readItem(reader, object, inRuns->makeNext(run), threadReadings[std::size_t(slot)]);
        };
        if (total)
            items.total = [total](qint64 count) { *total = count; };
        readEmbyItems(text, noItems(), kMaxParallelRunThreads, items);
        if (!inRuns)
            return records;
        QList<Record> all = inRuns->list();
        all.append(std::move(records));
        return all;
    });
}

Episode readEpisode(Reader &reader, sj::object &object)
{
    Episode episode;
    episode.ext = serverExt();
    forEachMember(reader, object, [&](std::string_view key, sj::value value) {
        if (isKey(key, "ParentIndexNumber"))
            episode.season = requiredIndex(reader, value, "ParentIndexNumber");
        else if (isKey(key, "IndexNumber"))
            episode.number = requiredIndex(reader, value, "IndexNumber");
        else if (isKey(key, "Id"))
            episode.nativeId = presentText(reader, value);
        else if (isKey(key, "Name"))
            episode.title = presentText(reader, value);
        else if (isKey(key, "Overview"))
            episode.plot = text(reader, value);
        else if (isKey(key, "RunTimeTicks"))
            episode.durationMs = ticksToMs(reader, value);
        else if (isKey(key, "OfficialRating"))
            episode.ageRating = text(reader, value);
        else
            reader.skip(value);
    });
    return episode;
}

}  // namespace emby_reading

namespace readers {

QList<VodItem> embyFilms(QByteArray body, const EmbyListContext &context)
{
    return emby_reading::readList<VodItem>(std::move(body), context, "film list");
}

QList<SeriesItem> embySeries(QByteArray body, const EmbyListContext &context)
{
    return emby_reading::readList<SeriesItem>(std::move(body), context, "series list");
}

ListPage<VodItem> embyFilmsPage(QByteArray body, const EmbyListContext &context)
{
    ListPage<VodItem> page;
    page.records = emby_reading::readList<VodItem>(std::move(body), context, "film list", &page.total);
    return page;
}

ListPage<SeriesItem> embySeriesPage(QByteArray body, const EmbyListContext &context)
{
    ListPage<SeriesItem> page;
    page.records = emby_reading::readList<SeriesItem>(std::move(body), context, "series list", &page.total);
    return page;
}

ListPage<Episode> embyEpisodesPage(QByteArray body)
{
    return xtream::json::mapReply(std::move(body), "/Shows/Episodes", [](QByteArray &text, const QString &) {
        ListPage<Episode> page;
        forEachEmbyItem(
            text, emby_reading::noItems(),
            [&page](server_json::Reader &reader, server_json::sj::object &object) {
                page.records.append(emby_reading::readEpisode(reader, object));
            },
            [&page](qint64 count) { page.total = count; });
        return page;
    });
}

SeriesDetail embySeriesDetail(QByteArray body)
{
    return SeriesDetail::bySeason(embyEpisodesPage(std::move(body)).records);
}

}  // namespace readers
}  // namespace VELMORA_JSON_KERNEL_NS

#if !defined(VELMORA_JSON_KERNEL)
VELMORA_JSON_KERNEL_DECLARE(QList<VodItem> embyFilms(QByteArray body, const EmbyListContext &context);
                            QList<SeriesItem> embySeries(QByteArray body, const EmbyListContext &context);
                            ListPage<VodItem> embyFilmsPage(QByteArray body, const EmbyListContext &context);
                            ListPage<SeriesItem> embySeriesPage(QByteArray body, const EmbyListContext &context);
                            ListPage<Episode> embyEpisodesPage(QByteArray body);
                            SeriesDetail embySeriesDetail(QByteArray body);)

QList<VodItem> embyFilms(QByteArray body, const EmbyListContext &context)
{
    return VELMORA_JSON_KERNEL_PICK(::velmora::server_records, embyFilms)(std::move(body), context);
}

QList<SeriesItem> embySeries(QByteArray body, const EmbyListContext &context)
{
    return VELMORA_JSON_KERNEL_PICK(::velmora::server_records, embySeries)(std::move(body), context);
}

ListPage<VodItem> embyFilmsPage(QByteArray body, const EmbyListContext &context)
{
    return VELMORA_JSON_KERNEL_PICK(::velmora::server_records, embyFilmsPage)(std::move(body), context);
}

ListPage<SeriesItem> embySeriesPage(QByteArray body, const EmbyListContext &context)
{
    return VELMORA_JSON_KERNEL_PICK(::velmora::server_records, embySeriesPage)(std::move(body), context);
}

ListPage<Episode> embyEpisodesPage(QByteArray body)
{
    return VELMORA_JSON_KERNEL_PICK(::velmora::server_records, embyEpisodesPage)(std::move(body));
}

SeriesDetail embySeriesDetail(QByteArray body)
{
    return VELMORA_JSON_KERNEL_PICK(::velmora::server_records, embySeriesDetail)(std::move(body));
}
#endif

}  // namespace velmora::server_records
