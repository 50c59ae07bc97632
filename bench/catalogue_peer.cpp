/*
 * Reads a film catalogue reply in one forward pass with simdjson's on-demand parser and writes
 * each entry straight into a VodItem. One reader takes a bare array of streams, another the Items
 * array inside an object, and a third walks the first format without making records. Fields are
 * handled in the order the reply has them, so whatever depends on several fields, or on a field
 * being absent, is settled after an entry's last one. A malformed reply surfaces as an exception
 * and no partial list is returned. The functions at the end, present only where
 * VELMORA_JSON_KERNEL is undefined, hand each call to the readers of the picked kernel.
 */
#include "catalogue_peer.h"

#include "data/catalogue/record_pages.h"
#include "data/servers/emby_items.h"
#include "platform/json_kernel.h"

#include <simdjson.h>

#include <charconv>
#include <optional>
#include <string_view>

namespace velmora::catalogue_peer {
// The name comes from a macro, so the same readers built under different names have different
// symbols and can be linked into one program.
inline namespace VELMORA_JSON_KERNEL_NS {

namespace {

namespace sj = simdjson::ondemand;

// simdjson's raw token of a number can run on through the white space up to the next comma or
// bracket. Only the end needs cutting, since the token starts at the value itself: "7.5 " becomes
// "7.5".
std::string_view trimmed(std::string_view token)
{
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    return token;
}

QString utf8(std::string_view text)
{
    // The copy is needed: the view points into the reply or into the parser's string buffer, which
    // the next parse on this thread reuses, while the records live on.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A value taken as text: a string's content, a number's own token, true or false; nothing for null.
std::optional<QString> textForm(sj::value value)
{
    // Asking for the type only looks ahead. The value is consumed once, by the one branch taken,
    // as on-demand values may not be read twice.
    switch (value.type().value()) {
    case sj::json_type::string:
        return utf8(value.get_string().value());
    case sj::json_type::number:
        // Taken from the token and not through a double, so the text stays as the server wrote it:
        // 7.50 gives "7.50", not "7.5".
        return QString::fromLatin1(trimmed(value.raw_json_token()).data(),
                                   qsizetype(trimmed(value.raw_json_token()).size()));
    case sj::json_type::boolean:
        return value.get_bool().value() ? QStringLiteral("true") : QStringLiteral("false");
    case sj::json_type::null:
        return std::nullopt;
    case sj::json_type::array:
        // Lists and objects are kept as their JSON source text, so a field of an unexpected type
        // still gives something and does not fail the reply.
        return utf8(value.get_array().value().raw_json().value());
    case sj::json_type::object:
        return utf8(value.get_object().value().raw_json().value());
    }
    return std::nullopt;
}

// A number truncated to an integer; nothing for anything else.
std::optional<qint64> integerOf(sj::value value)
{
    // Numbers sent as text give nothing here: 120 is read, "120" is not.
    if (value.type().value() != sj::json_type::number)
        return std::nullopt;
    sj::number number = value.get_number().value();
    if (number.is_int64())
        return number.get_int64();
    // Fractions and exponents come this way, and the cast drops the fraction towards zero: 95.9
    // gives 95.
    return qint64(number.as_double());
}

// Panels send ids as numbers and as decimal text.
qint64 streamIdOf(sj::value value)
{
    if (value.type().value() == sj::json_type::string) {
        const std::string_view digits = value.get_string().value();
        qint64 id = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
        // Both checks are needed: from_chars reports no error for "12a", it just stops at the a,
        // so the end must be the text's end too. An empty text fails the first check. Either
        // failure throws and ends the whole read, not just this entry.
        if (error != std::errc() || end != digits.data() + digits.size())
            throw std::runtime_error("stream_id is not a number");
        return id;
    }
    // A null, a boolean or any other type leaves the optional empty, and value() then throws, so
    // an unusable id is never turned into a zero.
    return integerOf(value).value();
}

QList<QString> textsOf(sj::value value)
{
    QList<QString> texts;
    if (value.type().value() != sj::json_type::array)
        return texts;
    // A null entry still adds a null text, so the list is as long as the array.
    for (sj::value entry : value.get_array())
        texts.append(textForm(entry).value_or(QString()));
    return texts;
}

QList<QString> namesOf(sj::value value)
{
    QList<QString> names;
    if (value.type().value() != sj::json_type::array)
        return names;
    for (sj::value entry : value.get_array()) {
        if (entry.type().value() != sj::json_type::object)
            continue;
        for (sj::field field : entry.get_object()) {
            if (field.key() == "Name") {
                // Unlike textsOf, a null name adds nothing, and entries that are not objects were
                // passed over above, so the result can be shorter than the array.
                if (std::optional<QString> name = textForm(field.value()))
                    names.append(std::move(*name));
            }
        }
    }
    return names;
}

QList<CastMember> castOf(sj::value value, const EmbyImageUrls &images)
{
    QList<CastMember> cast;
    if (value.type().value() != sj::json_type::array)
        return cast;
    for (sj::value entry : value.get_array()) {
        if (entry.type().value() != sj::json_type::object)
            continue;
        // Everything is gathered first and judged after the loop, because Type may come after the
        // name, and Id after the image tag.
        CastMember member;
        QString id;
        bool actor = false;
        bool pictured = false;
        for (sj::field field : entry.get_object()) {
            const sj::raw_json_string key = field.key();
            if (key == "Type")
                actor = textForm(field.value()) == QStringLiteral("Actor");
            else if (key == "Name")
                member.name = textForm(field.value()).value_or(QString());
            else if (key == "Role")
                member.role = textForm(field.value());
            else if (key == "Id")
                id = textForm(field.value()).value_or(QString());
            else if (key == "PrimaryImageTag")
                pictured = field.value().type().value() != sj::json_type::null;
        }
        // The limit counts actors kept, not people read, so directors or writers listed first use
        // up no places. Entries past the limit are still read, then dropped.
        if (!actor || cast.size() == kCastLimit)
            continue;
        // The address needs both the id and the knowledge that a picture exists, so it can't be
        // made inside the field loop.
        if (pictured)
            member.thumb = images.url(id, 200);
        cast.append(std::move(member));
    }
    return cast;
}

// One parser for every run on this thread, as a program that reads such lists often would keep one: the index of
// a whole reply is big, and mapping it afresh each time is no part of reading it.
sj::parser &reusedParser()
{
    // The parser serves one document at a time. Each reader must be done with its document before
    // another starts on the same thread, so a reader must not call another midway.
    static thread_local sj::parser parser;
    return parser;
}

}  // namespace

namespace readers {

QList<VodItem> xtreamFilms(const QByteArray &reply, const QString &providerId)
{
    sj::parser &parser = reusedParser();
    // simdjson reads in blocks beyond the text's end, so it is given the capacity as well as the
    // size. The caller must have reserved SIMDJSON_PADDING spare bytes; without them the parse is
    // refused with an error, thrown here.
    sj::document document = parser.iterate(reply.constData(), std::size_t(reply.size()), std::size_t(reply.capacity()));
    // The list is made at its length, in huge pages where the system has them, as the readers make theirs:
    // growing a list of records this big one append at a time costs more than reading them.
    sj::array list = document.get_array();
    QList<VodItem> items;
    // count_elements walks the array and rewinds it, so the loop below still begins at the first
    // entry.
    items.reserve(qsizetype(list.count_elements().value()));
    // Has to follow reserve, which makes the buffer, and comes before any record is written into
    // it.
    adviseHugePages(items);
    for (sj::object entry : list) {
        // Filled in place. The reference holds for the whole turn because nothing else is appended
        // until the next one.
        VodItem &item = items.emplaceBack();
        item.providerId = providerId;
        for (sj::field field : entry) {
            // Keys are compared as they stand in the reply, without unescaping. Values of keys not
            // named below are skipped, and a repeated key overwrites the earlier value.
            const sj::raw_json_string key = field.key();
            if (key == "stream_id")
                item.streamId = streamIdOf(field.value());
            else if (key == "name")
                item.title = textForm(field.value()).value_or(QStringLiteral("Untitled"));
            else if (key == "stream_icon")
                item.poster = textForm(field.value());
            else if (key == "rating")
                item.rating = textForm(field.value());
            else if (key == "year")
                item.year = textForm(field.value());
            else if (key == "container_extension")
                item.ext = textForm(field.value()).value_or(QString());
        }
        // Null means that no name field came, since a null one already became "Untitled" above. A
        // name sent as "" is empty but not null, and stays empty.
        if (item.title.isNull())
            item.title = QStringLiteral("Untitled");
        if (item.ext.isNull())
            item.ext = QStringLiteral("mp4");
        // An empty icon text counts as no poster, so a poster that is set has content.
        if (item.poster && item.poster->isEmpty())
            item.poster.reset();
        // Done after the loop as stream_id may be any field of the entry. With provider "demo" and
        // stream 100001 the id is "demo:vod:100001".
        item.nativeId = QString::number(item.streamId);
        item.id = providerId + QLatin1StringView(":vod:") + item.nativeId;
    }
    return items;
}

// Reads the same six keys as xtreamFilms but makes no records, so the difference in time between
// the two is the cost of building the list.
qsizetype xtreamFilmsScan(const QByteArray &reply)
{
    sj::parser &parser = reusedParser();
    sj::document document = parser.iterate(reply.constData(), std::size_t(reply.size()), std::size_t(reply.capacity()));
    qsizetype entries = 0;
    std::size_t bytes = 0;
    for (sj::object entry : document.get_array()) {
        for (sj::field field : entry) {
            const sj::raw_json_string key = field.key();
            if (key == "stream_id" || key == "name" || key == "stream_icon" || key == "rating" || key == "year"
                || key == "container_extension") {
                sj::value value = field.value();
                // get_string unescapes the text as the full reader must, so that work is counted
                // here too.
                bytes += value.type().value() == sj::json_type::string ? value.get_string().value().size()
                                                                        : value.raw_json_token().size();
            }
        }
        ++entries;
    }
    // The byte sum decides the result, which keeps the values read in use. A reply with none of
    // the six keys gives 0 however many entries it has.
    return bytes > 0 ? entries : 0;
}

QList<VodItem> embyFilms(const QByteArray &reply, const server_records::EmbyListContext &context)
{
    sj::parser &parser = reusedParser();
    sj::document document = parser.iterate(reply.constData(), std::size_t(reply.size()), std::size_t(reply.capacity()));
    QList<VodItem> items;
    for (sj::field member : document.get_object()) {
        if (member.key() != "Items")
            continue;
        sj::array list = member.value().get_array();
        // Adds to the present size, so a second Items member would extend the list and not replace
        // it.
        items.reserve(items.size() + qsizetype(list.count_elements().value()));
        adviseHugePages(items);
        for (sj::object entry : list) {
            VodItem &item = items.emplaceBack();
            item.providerId = context.providerId;
            // Set before the fields, as only a Container in MediaSources replaces it.
            item.ext = QStringLiteral("mkv");
            for (sj::field field : entry) {
                const sj::raw_json_string key = field.key();
                if (key == "Id") {
                    item.nativeId = textForm(field.value()).value_or(QString());
                } else if (key == "Name") {
                    item.title = textForm(field.value()).value_or(QStringLiteral("Untitled"));
                } else if (key == "Overview") {
                    item.plot = textForm(field.value());
                } else if (key == "ProductionYear") {
                    item.year = textForm(field.value());
                } else if (key == "CommunityRating") {
                    item.rating = textForm(field.value());
                } else if (key == "OfficialRating") {
                    item.ageRating = textForm(field.value());
                } else if (key == "DateCreated") {
                    sj::value date = field.value();
                    // The text is parsed at once, while the parser's view of it is valid. Any
                    // other type leaves the date unset.
                    if (date.type().value() == sj::json_type::string)
                        item.addedAtMs = server_records::embyDate(date.get_string().value());
                } else if (key == "Genres") {
                    item.genres = textsOf(field.value());
                } else if (key == "Studios") {
                    item.studios = namesOf(field.value());
                } else if (key == "People") {
                    item.cast = castOf(field.value(), context.images);
                } else if (key == "RunTimeTicks") {
                    if (const std::optional<qint64> ticks = integerOf(field.value()))
                        item.durationMs = *ticks / kEmbyTicksPerMs;
                } else if (key == "Taglines") {
                    sj::value taglines = field.value();
                    if (taglines.type().value() == sj::json_type::array) {
                        for (sj::value tagline : taglines.get_array()) {
                            // The first entry settles it, even a null one: it stores a null text,
                            // which still counts as set, so later taglines are ignored.
                            if (!item.tagline)
                                item.tagline = textForm(tagline).value_or(QString());
                        }
                    }
                } else if (key == "MediaSources") {
                    sj::value sources = field.value();
                    if (sources.type().value() == sj::json_type::array) {
                        bool first = true;
                        for (sj::value source : sources.get_array()) {
                            if (first && source.type().value() == sj::json_type::object) {
                                for (sj::field sourceField : source.get_object()) {
                                    if (sourceField.key() == "Container")
                                        item.ext = textForm(sourceField.value()).value_or(QStringLiteral("mkv"));
                                }
                            }
                            // Cleared whatever the first source was, so when that is not an object
                            // the second does not stand in for it.
                            first = false;
                        }
                    }
                } else if (key == "UserData") {
                    sj::value userData = field.value();
                    if (userData.type().value() == sj::json_type::object) {
                        for (sj::field dataField : userData.get_object()) {
                            const sj::raw_json_string dataKey = dataField.key();
                            if (dataKey == "PlaybackPositionTicks") {
                                if (const std::optional<qint64> ticks = integerOf(dataField.value()))
                                    item.viewOffsetMs = *ticks / kEmbyTicksPerMs;
                            } else if (dataKey == "IsFavorite") {
                                sj::value favourite = dataField.value();
                                // Only a JSON true counts; 1 or "true" gives false.
                                item.isFavorite =
                                    favourite.type().value() == sj::json_type::boolean && favourite.get_bool().value();
                            }
                        }
                    }
                }
            }
            if (item.title.isNull())
                item.title = QStringLiteral("Untitled");
            // Id may come last, so both values built from it wait for the end of the entry.
            item.id = context.providerId + QLatin1StringView(":vod:") + item.nativeId;
            item.poster = context.images.url(item.nativeId, 400);
        }
    }
    return items;
}

}  // namespace readers
}  // namespace VELMORA_JSON_KERNEL_NS

#if !defined(VELMORA_JSON_KERNEL)
// These repeat the readers' signatures by hand: a parameter changed in a reader has to change here
// and in its forwarding function.
VELMORA_JSON_KERNEL_DECLARE(QList<VodItem> xtreamFilms(const QByteArray &reply, const QString &providerId);
                            QList<VodItem> embyFilms(const QByteArray &reply,
                                                     const server_records::EmbyListContext &context);
                            qsizetype xtreamFilmsScan(const QByteArray &reply);)

QList<VodItem> xtreamFilms(const QByteArray &reply, const QString &providerId)
{
    return VELMORA_JSON_KERNEL_PICK(::velmora::catalogue_peer, xtreamFilms)(reply, providerId);
}

qsizetype xtreamFilmsScan(const QByteArray &reply)
{
    return VELMORA_JSON_KERNEL_PICK(::velmora::catalogue_peer, xtreamFilmsScan)(reply);
}

QList<VodItem> embyFilms(const QByteArray &reply, const server_records::EmbyListContext &context)
{
    return VELMORA_JSON_KERNEL_PICK(::velmora::catalogue_peer, embyFilms)(reply, context);
}
#endif

}  // namespace velmora::catalogue_peer
