#pragma once

// The simdjson reading that the Xtream list replies share: big replies are read straight into records,
// a run of entries at a time, without a JSON tree. Only the list mappers include this.

#include "data/live/json_list_batches.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

#include <simdjson.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace velmora::xtream::json {

namespace sj = simdjson::ondemand;
using simdjson::error_code;


// Thrown inside the readers and turned into the public failures at the top.
struct MalformedJson
{
    error_code code;
    qsizetype offset;
};
struct WrongShape
{
    QString message;
};

// A field's value as far as the mapping cares: its kind, and its number or text form.
struct FieldValue
{
    enum class Kind { missing, null, integer, real, text };
    Kind kind = Kind::missing;
    qint64 integer = 0;
    double real = 0;
    QString text;

    [[nodiscard]] bool isAbsent() const { return kind == Kind::missing || kind == Kind::null; }
    [[nodiscard]] bool isNumber() const { return kind == Kind::integer || kind == Kind::real; }
    // Real panels send ids and flags both as numbers and as decimal text ("7"): such a text reads as its
    // number; every other value stays as it is.
    [[nodiscard]] FieldValue numeric() const
    {
        if (kind != Kind::text || text.isEmpty() || text.size() > 19)
            return *this;
        const qsizetype start = text.front() == u'-' ? 1 : 0;
        if (start == text.size())
            return *this;
        for (qsizetype i = start; i < text.size(); ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return *this;
        }
        bool ok = false;
        const qint64 parsed = text.toLongLong(&ok);
        if (!ok)
            return *this;
        FieldValue result;
        result.kind = Kind::integer;
        result.integer = parsed;
        return result;
    }
    // The value taken as text: 7.3 gives "7.3", 7 gives "7"; null or missing give nothing.
    [[nodiscard]] std::optional<QString> textForm() const
    {
        switch (kind) {
        case Kind::missing:
        case Kind::null:
            return std::nullopt;
        case Kind::integer:
            return QString::number(integer);
        case Kind::real:
            return QString::number(real, 'g', QLocale::FloatingPointShortest);
        case Kind::text:
            return text;
        }
        return std::nullopt;
    }
    // Truncated toward zero; nothing when the value is no number or out of range.
    [[nodiscard]] std::optional<qint64> truncated() const
    {
        if (kind == Kind::integer)
            return integer;
        if (kind != Kind::real)
            return std::nullopt;
        const double t = std::trunc(real);
        // 2^63 is exact as a double; anything at or past it does not fit.
        if (!(t > -9223372036854775808.0 && t < 9223372036854775808.0))
            return std::nullopt;
        return qint64(t);
    }
};

class Reader
{
public:
    explicit Reader(QByteArray &body)
    {
        // The parser reads a little past the end of the text; a moved-in reply usually grows in place.
        if (body.capacity() - body.size() < qsizetype(simdjson::SIMDJSON_PADDING))
            body.reserve(body.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        m_begin = body.constData();
        check(m_parser.iterate(m_begin, std::size_t(body.size()), std::size_t(body.capacity())).get(m_document));
        m_started = true;
    }

    sj::document &document() { return m_document; }

    void check(error_code code)
    {
        if (code == simdjson::SUCCESS)
            return;
        qsizetype offset = -1;
        const char *where = nullptr;
        // A document that never started has no location to ask for.
        if (m_started && m_document.current_location().get(where) == simdjson::SUCCESS)
            offset = where - m_begin;
        throw MalformedJson{code, offset};
    }

    void expectEnd()
    {
        // The location is only in bounds while tokens are left over.
        const char *where = nullptr;
        if (m_document.current_location().get(where) == simdjson::SUCCESS)
            throw MalformedJson{simdjson::TRAILING_CONTENT, where - m_begin};
    }

    FieldValue read(sj::value value)
    {
        FieldValue result;
        sj::json_type type;
        check(value.type().get(type));
        switch (type) {
        case sj::json_type::null: {
            bool isNull = false;
            check(value.is_null().get(isNull));
            if (!isNull)
                check(simdjson::N_ATOM_ERROR);
            result.kind = FieldValue::Kind::null;
            break;
        }
        case sj::json_type::boolean: {
            bool flag = false;
            check(value.get_bool().get(flag));
            result.kind = FieldValue::Kind::text;
            result.text = flag ? QStringLiteral("true") : QStringLiteral("false");
            break;
        }
        case sj::json_type::string: {
            result.kind = FieldValue::Kind::text;
            result.text = readString(value);
            break;
        }
        case sj::json_type::number:
            readNumber(value, result);
            break;
        case sj::json_type::array:
        case sj::json_type::object: {
            // Nonsense where a scalar belongs, but it still has a text form: its JSON.
            std::string_view raw;
            if (type == sj::json_type::array) {
                sj::array array;
                check(value.get_array().get(array));
                check(array.raw_json().get(raw));
            } else {
                sj::object object;
                check(value.get_object().get(object));
                check(object.raw_json().get(raw));
            }
            result.kind = FieldValue::Kind::text;
            result.text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
            break;
        }
        }
        return result;
    }

    // Reads a value nobody needs, so that malformed text anywhere in the reply is still noticed.
    void skip(sj::value value)
    {
        sj::json_type type;
        check(value.type().get(type));
        switch (type) {
        case sj::json_type::array: {
            sj::array array;
            check(value.get_array().get(array));
            for (auto element : array) {
                sj::value item;
                check(element.get(item));
                skip(item);
            }
            break;
        }
        case sj::json_type::object: {
            sj::object object;
            check(value.get_object().get(object));
            for (auto fieldResult : object) {
                sj::field field;
                check(std::move(fieldResult).get(field));
                (void)key(field);
                skip(field.value());
            }
            break;
        }
        case sj::json_type::string: {
            std::string_view text;
            check(value.get_string().get(text));
            break;
        }
        default:
            (void)read(value);
            break;
        }
    }

    // The key of a field without unescaping it into the parser's buffer, unless it has escapes.
    std::string_view key(sj::field &field)
    {
        const std::string_view plain = plainString(field.key().raw());
        if (plain.data())
            return plain;
        std::string_view unescaped;
        check(field.unescaped_key().get(unescaped));
        return unescaped;
    }

private:
    // The content of a string token that holds no escape, read in place; a null view when it has one.
    // The closing quote is always there: the first pass of the parser has checked every string.
    static std::string_view plainString(const char *content)
    {
        const char *end = content;
        while (*end != '"' && *end != '\\')
            ++end;
        if (*end == '\\')
            return {};
        return std::string_view(content, std::size_t(end - content));
    }

    QString readString(sj::value &value)
    {
        // The token is looked at before the value is consumed one way or the other.
        std::string_view text = plainString(value.raw_json_token().data() + 1);
        if (text.data()) {
            sj::raw_json_string raw;
            check(value.get_raw_json_string().get(raw));
        } else {
            check(value.get_string().get(text));
        }
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

    void readNumber(sj::value &value, FieldValue &result)
    {
        sj::number number;
        const error_code code = value.get_number().get(number);
        if (code == simdjson::NUMBER_ERROR) {
            // Integers beyond 64 bits are still numbers; take them as reals.
            double real = 0;
            check(value.get_double().get(real));
            result.kind = FieldValue::Kind::real;
            result.real = real;
            return;
        }
        check(code);
        switch (number.get_number_type()) {
        case sj::number_type::signed_integer:
            result.kind = FieldValue::Kind::integer;
            result.integer = number.get_int64();
            break;
        case sj::number_type::unsigned_integer:
            result.kind = FieldValue::Kind::real;
            result.real = double(number.get_uint64());
            break;
        default:
            result.kind = FieldValue::Kind::real;
            result.real = number.get_double();
            break;
        }
    }

    sj::parser m_parser;
    sj::document m_document;
    const char *m_begin = nullptr;
    bool m_started = false;
};

inline void readScalarDocument(Reader &reader, sj::document &document, sj::json_type type)
{
    switch (type) {
    case sj::json_type::number: {
        double number = 0;
        reader.check(document.get_double().get(number));
        break;
    }
    case sj::json_type::string: {
        std::string_view text;
        reader.check(document.get_string().get(text));
        break;
    }
    case sj::json_type::boolean: {
        bool flag = false;
        reader.check(document.get_bool().get(flag));
        break;
    }
    default: {
        bool isNull = false;
        reader.check(document.is_null().get(isNull));
        if (!isNull)
            reader.check(simdjson::N_ATOM_ERROR);
        break;
    }
    }
}

// Whether the whole text is well-formed JSON; used only once a reply turned out to have the wrong shape,
// because malformed text must be reported as such whatever its shape.
inline std::optional<MalformedJson> syntaxError(QByteArray body)
{
    try {
        Reader reader(body);
        sj::document &document = reader.document();
        sj::json_type type;
        reader.check(document.type().get(type));
        if (type == sj::json_type::array || type == sj::json_type::object) {
            sj::value root;
            reader.check(document.get_value().get(root));
            reader.skip(root);
        } else {
            // A scalar document has no value form; its own getters check it.
            readScalarDocument(reader, document, type);
        }
        reader.expectEnd();
    } catch (const MalformedJson &error) {
        return error;
    }
    return std::nullopt;
}

// Runs `run` on the body and turns the readers' failures into the public ones. Malformed text is reported
// with its place in the whole body, whatever part of it was being read.
template <typename Run>
auto mapReply(QByteArray body, const char *action, Run &&run)
{
    const QString actionName = QString::fromLatin1(action);
    const auto malformed = [&](const MalformedJson &error) {
        QString message = QStringLiteral("Malformed JSON in the reply to %1: %2")
                              .arg(actionName, QString::fromUtf8(simdjson::error_message(error.code)));
        if (error.offset >= 0)
            message += QStringLiteral(" (near byte %1)").arg(error.offset);
        return Exception(message, Recovery::Permanent);
    };
    try {
        return run(body, actionName);
    } catch (const MalformedJson &error) {
        throw malformed(syntaxError(std::move(body)).value_or(error));
    } catch (const WrongShape &shape) {
        if (const std::optional<MalformedJson> error = syntaxError(std::move(body)))
            throw malformed(*error);
        throw ProgrammingError(shape.message);
    }
}

inline sj::array rootList(Reader &reader, const QString &action)
{
    sj::array list;
    const error_code code = reader.document().get_array().get(list);
    if (code == simdjson::INCORRECT_TYPE || code == simdjson::SCALAR_DOCUMENT_AS_VALUE)
        throw WrongShape{QStringLiteral("The reply to %1 is not a JSON list").arg(action)};
    reader.check(code);
    return list;
}

inline sj::object entryObject(Reader &reader, simdjson::simdjson_result<sj::value> element, const QString &action,
                       qsizetype index)
{
    sj::value value;
    reader.check(std::move(element).get(value));
    sj::object object;
    const error_code code = value.get_object().get(object);
    if (code == simdjson::INCORRECT_TYPE)
        throw WrongShape{QStringLiteral("Entry %1 of the reply to %2 is not an object").arg(index).arg(action)};
    reader.check(code);
    return object;
}

// Calls onField(key, value) for every field; the callback reads or skips the value.
template <typename OnField>
void forEachField(Reader &reader, sj::object &object, OnField &&onField)
{
    for (auto fieldResult : object) {
        sj::field field;
        reader.check(std::move(fieldResult).get(field));
        onField(reader.key(field), field.value());
    }
}


// One field an entry mapping wants: where its value goes, and whether decimal text reads as a number.
struct FieldSlot
{
    std::string_view key;
    FieldValue *value;
    bool numeric = false;
};

// Reads the wanted fields of an object into their slots and skips the rest.
inline void readFields(Reader &reader, sj::object &object, std::initializer_list<FieldSlot> slots)
{
    forEachField(reader, object, [&](std::string_view key, sj::value value) {
        for (const FieldSlot &slot : slots) {
            if (slot.key == key) {
                *slot.value = slot.numeric ? reader.read(value).numeric() : reader.read(value);
                return;
            }
        }
        reader.skip(value);
    });
}

// Maps the entries of one list document with mapEntry(reader, object, index), numbering them from firstIndex;
// gives the index after the last.
template <typename MapEntry>
qsizetype mapListDocument(Reader &reader, const QString &action, qsizetype firstIndex, MapEntry &mapEntry)
{
    sj::array list = rootList(reader, action);
    qsizetype index = firstIndex;
    for (auto element : list) {
        sj::object object = entryObject(reader, element, action, index);
        mapEntry(reader, object, index);
        ++index;
    }
    reader.expectEnd();
    return index;
}

// Maps every entry of a list reply. The parser's index of a whole reply of tens of thousands of entries
// costs about as much memory as the reply; a run of entries at a time keeps that small. reserve(n) is told
// the number of entries first when the reply could be split.
template <typename MapEntry, typename Reserve>
void mapListInBatches(QByteArray &text, const QString &action, MapEntry &&mapEntry, Reserve &&reserve)
{
    constexpr qsizetype kBatchBytes = 1 << 20;
    const std::optional<JsonListBatches> batches = splitJsonList(text, kBatchBytes);
    if (!batches) {
        Reader reader(text);
        (void)mapListDocument(reader, action, 0, mapEntry);
        return;
    }
    reserve(batches->elements);
    QByteArray batch;
    qsizetype index = 0;
    for (const auto &[offset, length] : batches->slices) {
        batch.reserve(length + 2 + qsizetype(simdjson::SIMDJSON_PADDING));
        batch.resize(0);
        batch.append('[').append(QByteArrayView(text).sliced(offset, length)).append(']');
        Reader reader(batch);
        index = mapListDocument(reader, action, index, mapEntry);
    }
}

// A number field every entry must have (an id): its truncated value. Not a number, or out of range, fails
// the whole reply.
inline qint64 requiredNumber(const FieldValue &value, const char *field, qsizetype index, const QString &action)
{
    if (!value.isNumber())
        throw WrongShape{QStringLiteral("Entry %1 of the reply to %2: \"%3\" is not a number")
                             .arg(index)
                             .arg(action, QLatin1String(field))};
    const std::optional<qint64> number = value.truncated();
    if (!number)
        throw WrongShape{QStringLiteral("Entry %1 of the reply to %2: \"%3\" is out of range")
                             .arg(index)
                             .arg(action, QLatin1String(field))};
    return *number;
}

inline std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

}  // namespace velmora::xtream::json
