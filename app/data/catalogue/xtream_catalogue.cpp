#include "data/catalogue/xtream_catalogue.h"

#include "data/catalogue/catalogue_limits.h"
#include "data/catalogue/field_texts.h"
#include "data/live/xtream_json_reader.h"

#include <charconv>
#include <string>
#include <string_view>

namespace velmora::xtream {
inline namespace VELMORA_JSON_KERNEL_NS {

namespace {

using namespace json;
using namespace field_texts;

// Functions, not globals: a processor-specific copy of this file must run no code of its own at start-up.
QString defaultExt()
{
    return QStringLiteral("mp4");
}

QString untitled()
{
    return QStringLiteral("Untitled");
}

struct FilmEntry
{
    FieldValue streamId;
    FieldValue name;
    FieldValue icon;
    FieldValue rating;
    FieldValue year;
    FieldValue ext;
};

struct SeriesEntry
{
    FieldValue seriesId;
    FieldValue name;
    FieldValue cover;
    FieldValue plot;
    FieldValue rating;
    FieldValue releaseDate;
};

// "as text parsed as an integer": 7, "7" and "07" give 7; 7.5, "x" and nothing give none.
std::optional<int> parsedInt(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Extensions, ratings and years repeat from entry to entry; an equal value shares the last one's text,
// compared in the reply before any text is made, which saves making one per field on lists of hundreds of
// thousands.
class RepeatedText
{
public:
    std::optional<QString> share(const FieldValue &value)
    {
        const std::string_view bytes = value.kind == FieldValue::Kind::text ? value.plainText : value.numberToken;
        if (!bytes.data() || (value.kind != FieldValue::Kind::text && !value.isNumber()))
            return share(value.textForm());
        if (m_hasBytes && bytes == m_lastBytes)
            return m_last;
        m_last = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        m_lastBytes.assign(bytes);
        m_hasBytes = true;
        return m_last;
    }

private:
    std::optional<QString> share(std::optional<QString> text)
    {
        if (!text)
            return text;
        m_hasBytes = false;
        if (*text == m_last)
            return m_last;
        m_last = std::move(*text);
        return m_last;
    }

    QString m_last;
    std::string m_lastBytes;  // what m_last was made from, while m_hasBytes
    bool m_hasBytes = false;
};

// The texts every Xtream film and series record holds, made at once: the id ("<provider><kind><number>")
// with the native id (the number) as its end, the title, the poster and, for series, the plot.
struct ListEntryTexts
{
    QString id;
    QString nativeId;
    QString title;
    std::optional<QString> poster;
    std::optional<QString> plot;
};

ListEntryTexts listEntryTexts(const QString &providerId, QLatin1StringView kind, qint64 number, const TextOf &title,
                              const TextOf &poster, const TextOf &plot = {})
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number).ptr;
    const std::string_view nativeId(digits, std::size_t(written - digits));
    const qsizetype idLength = providerId.size() + kind.size() + qsizetype(nativeId.size());
    RecordTexts texts(idLength + 1 + title.room() + poster.room() + plot.room());
    texts.append(providerId);
    texts.appendLatin1(std::string_view(kind.data(), std::size_t(kind.size())));
    texts.appendLatin1(nativeId);
    const RecordTexts::Place id = texts.finishText();
    const RecordTexts::Place titlePlace = title.present ? addText(texts, title) : RecordTexts::Place{};
    const RecordTexts::Place posterPlace = poster.present ? addText(texts, poster) : RecordTexts::Place{};
    const RecordTexts::Place plotPlace = plot.present ? addText(texts, plot) : RecordTexts::Place{};
    ListEntryTexts result;
    result.id = texts.text(id);
    result.nativeId = texts.text(id.from(id.length - qsizetype(nativeId.size())));
    result.title = title.present ? texts.text(titlePlace) : untitled();
    // A blank name is no title a user could pick from a grid.
    if (result.title.trimmed().isEmpty())
        result.title = untitled();
    result.poster = optionalText(texts, poster, posterPlace);
    result.plot = optionalText(texts, plot, plotPlace);
    return result;
}

sj::json_type typeOf(Reader &reader, sj::value &value)
{
    sj::json_type type;
    reader.check(value.type().get(type));
    return type;
}

std::optional<QString> infoPlot(Reader &reader, sj::value field)
{
    if (typeOf(reader, field) != sj::json_type::object) {
        reader.skip(field);
        return std::nullopt;
    }
    std::optional<QString> plot;
    sj::object info;
    reader.check(field.get_object().get(info));
    forEachField(reader, info, [&](std::string_view key, sj::value value) {
        if (key == "plot")
            plot = reader.read(value).textForm();
        else
            reader.skip(value);
    });
    return plot;
}

Episode readEpisode(Reader &reader, sj::object &object, int memberSeason, qsizetype index, const QString &action)
{
    FieldValue id;
    FieldValue season;
    FieldValue number;
    FieldValue title;
    FieldValue ext;
    std::optional<QString> plot;
    forEachField(reader, object, [&](std::string_view key, sj::value field) {
        if (key == "id")
            id = reader.read(field);
        else if (key == "season")
            season = reader.read(field);
        else if (key == "episode_num")
            number = reader.read(field);
        else if (key == "title")
            title = reader.read(field);
        else if (key == "container_extension")
            ext = reader.read(field);
        else if (key == "info")
            plot = infoPlot(reader, field);
        else
            reader.skip(field);
    });
    const std::optional<QString> idText = id.textForm();
    bool ok = false;
    const qint64 episodeId = idText ? idText->toLongLong(&ok) : 0;
    if (!ok) {
        const bool tooLarge = id.isOversizedInteger();
        throw WrongShape{QStringLiteral("Episode %1 of season %2 in the reply to %3: \"id\" is %4")
                             .arg(index)
                             .arg(memberSeason)
                             .arg(action, tooLarge ? QStringLiteral("a number too large to read")
                                                   : QStringLiteral("not an integer")),
                         false, tooLarge};
    }
    Episode episode;
    episode.id = episodeId;
    episode.nativeId = *idText;
    episode.season = parsedInt(season.textForm()).value_or(memberSeason);
    episode.number = parsedInt(number.textForm()).value_or(0);
    episode.title = title.textForm().value_or(QString());
    episode.ext = ext.textForm().value_or(defaultExt());
    episode.plot = std::move(plot);
    return episode;
}

// The episodes listed under one season of "episodes".
QList<Episode> seasonEpisodes(Reader &reader, sj::value value, int memberSeason, const QString &action)
{
    if (typeOf(reader, value) != sj::json_type::array)
        throw WrongShape{QStringLiteral("Season %1 of the reply to %2 is not a list").arg(memberSeason).arg(action)};
    sj::array list;
    reader.check(value.get_array().get(list));
    QList<Episode> episodes;
    qsizetype index = 0;
    for (auto element : list) {
        sj::object object = entryObject(reader, element, action, index);
        episodes.append(readEpisode(reader, object, memberSeason, index, action));
        ++index;
    }
    return episodes;
}

// "episodes" as an object: each member a season, numbered by its name.
void readSeasonMembers(Reader &reader, sj::value value, SeriesDetail &detail, const QString &action)
{
    sj::object seasons;
    reader.check(value.get_object().get(seasons));
    forEachField(reader, seasons, [&](std::string_view name, sj::value season) {
        const int number = parsedInt(QString::fromUtf8(name.data(), qsizetype(name.size()))).value_or(0);
        detail.setSeason(number, seasonEpisodes(reader, season, number, action));
    });
}

// "episodes" as a list of season lists: what PHP writes for season keys that run 0, 1, 2..., so a list's
// place is the key it lost. Each episode goes to the season it names, else to that place.
void readSeasonLists(Reader &reader, sj::value value, SeriesDetail &detail, const QString &action)
{
    sj::array seasons;
    reader.check(value.get_array().get(seasons));
    int place = 0;
    for (auto element : seasons) {
        sj::value season;
        reader.check(std::move(element).get(season));
        for (Episode &episode : seasonEpisodes(reader, season, place, action))
            detail.season(episode.season).append(std::move(episode));
        ++place;
    }
}

// What the mapping of one run keeps: the provider's id, copied once per run so that records made on several
// threads at once do not all count references on one text, and the texts that repeat from entry to entry.
struct RunTexts
{
    RunTexts(const QString &provider, const QString &replyAction)
        : providerId(provider.constData(), provider.size())
        , action(replyAction)
    {
    }

    QString providerId;
    const QString &action;
    RepeatedText exts;
    RepeatedText ratings;
    RepeatedText years;
};

void mapFilm(RunTexts &run, Reader &reader, sj::object &object, qsizetype index, VodItem &item)
{
    checkCatalogueCount(index + 1, "film list");
    FilmEntry entry;
    readFields(reader, object,
               {{"stream_id", &entry.streamId, true},
                {"name", &entry.name},
                {"stream_icon", &entry.icon},
                {"rating", &entry.rating},
                {"year", &entry.year},
                {"container_extension", &entry.ext}});
    item.streamId = requiredNumber(entry.streamId, "stream_id", index, run.action);
    ListEntryTexts texts = listEntryTexts(run.providerId, QLatin1StringView(":vod:"), item.streamId,
                                          textOf(entry.name), nonEmptyTextOf(entry.icon));
    item.id = std::move(texts.id);
    item.nativeId = std::move(texts.nativeId);
    item.providerId = run.providerId;
    item.title = std::move(texts.title);
    item.poster = std::move(texts.poster);
    item.rating = run.ratings.share(entry.rating);
    item.year = run.years.share(entry.year);
    item.ext = run.exts.share(entry.ext).value_or(defaultExt());
}

void mapSeries(RunTexts &run, Reader &reader, sj::object &object, qsizetype index, SeriesItem &item)
{
    checkCatalogueCount(index + 1, "series list");
    SeriesEntry entry;
    readFields(reader, object,
               {{"series_id", &entry.seriesId, true},
                {"name", &entry.name},
                {"cover", &entry.cover},
                {"plot", &entry.plot},
                {"rating", &entry.rating},
                {"releaseDate", &entry.releaseDate}});
    item.seriesId = requiredNumber(entry.seriesId, "series_id", index, run.action);
    ListEntryTexts texts = listEntryTexts(run.providerId, QLatin1StringView(":series:"), item.seriesId,
                                          textOf(entry.name), nonEmptyTextOf(entry.cover), textOf(entry.plot));
    item.id = std::move(texts.id);
    item.nativeId = std::move(texts.nativeId);
    item.providerId = run.providerId;
    item.title = std::move(texts.title);
    item.poster = std::move(texts.poster);
    item.plot = std::move(texts.plot);
    item.rating = run.ratings.share(entry.rating);
    item.year = run.years.share(entry.releaseDate);
}

// A list's records, each run of it mapped by mapItem with texts of its own.
template <typename Item, typename MapItem>
QList<Item> listItems(QByteArray &text, const QString &action, const QString &providerId, MapItem mapItem,
                      const char *list)
{
    const auto newMapper = [&] {
        return [run = RunTexts(providerId, action), mapItem](Reader &reader, sj::object &object, qsizetype index,
                                                            Item &item) mutable {
            mapItem(run, reader, object, index, item);
        };
    };
    // A list that says up front it is too long is refused before anything is mapped.
    return mapListInRuns<Item>(text, action, newMapper, [list](qsizetype count) { checkCatalogueCount(count, list); });
}

}  // namespace

namespace readers {

QList<VodItem> vodItemsFromReply(QByteArray body, const QString &providerId)
{
    return mapReply(std::move(body), "get_vod_streams", [&](QByteArray &text, const QString &action) {
        return listItems<VodItem>(text, action, providerId, mapFilm, "film list");
    });
}

QList<SeriesItem> seriesItemsFromReply(QByteArray body, const QString &providerId)
{
    return mapReply(std::move(body), "get_series", [&](QByteArray &text, const QString &action) {
        return listItems<SeriesItem>(text, action, providerId, mapSeries, "series list");
    });
}

SeriesDetail seriesDetailFromReply(QByteArray body)
{
    return mapReply(std::move(body), "get_series_info", [](QByteArray &text, const QString &action) {
        Reader reader(text);
        sj::object root;
        const simdjson::error_code code = reader.document().get_object().get(root);
        if (code == simdjson::INCORRECT_TYPE || code == simdjson::SCALAR_DOCUMENT_AS_VALUE)
            throw WrongShape{QStringLiteral("The reply to %1 is not a JSON object").arg(action)};
        reader.check(code);

        SeriesDetail detail;
        forEachField(reader, root, [&](std::string_view key, sj::value value) {
            const sj::json_type type = key == "episodes" ? typeOf(reader, value) : sj::json_type::null;
            if (type == sj::json_type::object)
                readSeasonMembers(reader, value, detail, action);
            else if (type == sj::json_type::array)
                readSeasonLists(reader, value, detail, action);
            else
                reader.skip(value);  // anything else: no seasons
        });
        reader.expectEnd();
        detail.sortEpisodes();
        return detail;
    });
}

}  // namespace readers
}  // namespace VELMORA_JSON_KERNEL_NS

#if !defined(VELMORA_JSON_KERNEL)
VELMORA_JSON_KERNEL_DECLARE(QList<VodItem> vodItemsFromReply(QByteArray body, const QString &providerId);
                            QList<SeriesItem> seriesItemsFromReply(QByteArray body, const QString &providerId);
                            SeriesDetail seriesDetailFromReply(QByteArray body);)

QList<VodItem> vodItemsFromReply(QByteArray body, const QString &providerId)
{
    return VELMORA_JSON_KERNEL_PICK(::velmora::xtream, vodItemsFromReply)(std::move(body), providerId);
}

QList<SeriesItem> seriesItemsFromReply(QByteArray body, const QString &providerId)
{
    return VELMORA_JSON_KERNEL_PICK(::velmora::xtream, seriesItemsFromReply)(std::move(body), providerId);
}

SeriesDetail seriesDetailFromReply(QByteArray body)
{
    return VELMORA_JSON_KERNEL_PICK(::velmora::xtream, seriesDetailFromReply)(std::move(body));
}

JsonKernels jsonKernels()
{
    // The portable copy reads values with whatever kernel the compiler's baseline allows.
    const json_kernel::Kernel copy = json_kernel::current();
    return {QString::fromStdString(simdjson::get_active_implementation()->name()),
            copy == json_kernel::Kernel::portable ? QStringLiteral(SIMDJSON_STRINGIFY(SIMDJSON_BUILTIN_IMPLEMENTATION))
                                                  : json_kernel::name(copy)};
}

#endif

}  // namespace velmora::xtream
