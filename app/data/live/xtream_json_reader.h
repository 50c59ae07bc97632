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

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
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
    bool located = false;  // offset is already the place in the whole reply, which was checked up to it
};
struct WrongShape
{
    QString message;
    bool syntaxChecked = false;  // the rest of the reply is known to be well-formed
};

// A field's value as far as the mapping cares: its kind, and its number or text form.
struct FieldValue
{
    enum class Kind { missing, null, integer, real, text };
    Kind kind = Kind::missing;
    qint64 integer = 0;
    double real = 0;
    // A text without escapes stays in place in the reply (plainText, not null then) until someone asks for
    // it: a text that repeats from entry to entry is compared there and built once. Others are in text.
    QString text;
    std::string_view plainText;
    // A number's own token ("6.0" stays "6.0"); points into the reply, so it lives as long as the reading.
    std::string_view numberToken;

    [[nodiscard]] QString textValue() const
    {
        return plainText.data() ? QString::fromUtf8(plainText.data(), qsizetype(plainText.size())) : text;
    }

    [[nodiscard]] bool isAbsent() const { return kind == Kind::missing || kind == Kind::null; }
    [[nodiscard]] bool isNumber() const { return kind == Kind::integer || kind == Kind::real; }
    // Real panels send ids and flags both as numbers and as decimal text ("7"): such a text reads as its
    // number; every other value stays as it is.
    [[nodiscard]] FieldValue numeric() const
    {
        if (kind != Kind::text)
            return *this;
        const QString digits = textValue();
        if (digits.isEmpty() || digits.size() > 19)
            return *this;
        const qsizetype start = digits.front() == u'-' ? 1 : 0;
        if (start == digits.size())
            return *this;
        for (qsizetype i = start; i < digits.size(); ++i) {
            if (digits[i] < u'0' || digits[i] > u'9')
                return *this;
        }
        bool ok = false;
        const qint64 parsed = digits.toLongLong(&ok);
        if (!ok)
            return *this;
        FieldValue result;
        result.kind = Kind::integer;
        result.integer = parsed;
        return result;
    }
    // The value taken as text: the JSON value's own text form (7.3 gives "7.3", 6.0 gives "6.0", 7 gives
    // "7"); null or missing give nothing.
    [[nodiscard]] std::optional<QString> textForm() const
    {
        switch (kind) {
        case Kind::missing:
        case Kind::null:
            return std::nullopt;
        case Kind::integer:
            if (!numberToken.empty())
                return QString::fromLatin1(numberToken.data(), qsizetype(numberToken.size()));
            return QString::number(integer);
        case Kind::real:
            if (!numberToken.empty())
                return QString::fromLatin1(numberToken.data(), qsizetype(numberToken.size()));
            return QString::number(real, 'g', QLocale::FloatingPointShortest);
        case Kind::text:
            return textValue();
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
        : Reader(body, m_ownParser)
    {
    }
    // Reuses parser's buffers: a list read a run at a time would otherwise map fresh pages for every run.
    Reader(QByteArray &body, sj::parser &parser)
    {
        // The parser reads a little past the end of the text; a moved-in reply usually grows in place.
        if (body.capacity() - body.size() < qsizetype(simdjson::SIMDJSON_PADDING))
            body.reserve(body.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        m_begin = body.constData();
        check(parser.iterate(m_begin, std::size_t(body.size()), std::size_t(body.capacity())).get(m_document));
        m_started = true;
    }
    // A part of a bigger text, read where it lies; capacity counts the bytes readable from begin on.
    Reader(const char *begin, std::size_t size, std::size_t capacity, sj::parser &parser)
        : m_begin(begin)
    {
        check(parser.iterate(begin, size, capacity).get(m_document));
        m_started = true;
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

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
            readString(value, result);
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
            // Only a text with escapes needs unescaping to be checked; the rest was checked with the index.
            if (plainStringToken(value.raw_json_token()).data()) {
                sj::raw_json_string raw;
                check(value.get_raw_json_string().get(raw));
            } else {
                std::string_view text;
                check(value.get_string().get(text));
            }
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
    // The content of a string token (its quotes and the blanks after it included) when it holds no escape;
    // a null view when it has one.
    static std::string_view plainStringToken(std::string_view token)
    {
        while (!token.empty() && isJsonBlank(token.back()))
            token.remove_suffix(1);
        if (token.size() < 2)
            return {};
        const std::string_view content = token.substr(1, token.size() - 2);
        if (std::memchr(content.data(), '\\', content.size()))
            return {};
        return content.empty() ? std::string_view(token.data() + 1, 0) : content;
    }

    static bool isJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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

    void readString(sj::value &value, FieldValue &result)
    {
        // The token is looked at before the value is consumed one way or the other. Its end comes from the
        // parser's index and the search for escapes is libc's vectorised memchr: the string is not walked
        // byte by byte (simdjson's own unescaping runs its scalar kernel in a portable build).
        const std::string_view plain = plainStringToken(value.raw_json_token());
        if (plain.data()) {
            sj::raw_json_string raw;
            check(value.get_raw_json_string().get(raw));
            result.plainText = plain;
            return;
        }
        std::string_view text;
        check(value.get_string().get(text));
        result.text = QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

    void readNumber(sj::value &value, FieldValue &result)
    {
        // The token runs to the next one; the blanks before it are no part of the number.
        std::string_view token = value.raw_json_token();
        while (!token.empty() && isJsonBlank(token.back()))
            token.remove_suffix(1);
        result.numberToken = token;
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

    sj::parser m_ownParser;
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
        if (error.located)
            throw malformed(error);
        throw malformed(syntaxError(std::move(body)).value_or(error));
    } catch (const WrongShape &shape) {
        if (!shape.syntaxChecked) {
            if (const std::optional<MalformedJson> error = syntaxError(std::move(body)))
                throw malformed(*error);
        }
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

// "[" + slice + "]": one run of a big list as a list of its own, with room for the parser's padding.
inline void fillBatch(QByteArray &batch, const QByteArray &text, qsizetype offset, qsizetype length)
{
    batch.reserve(length + 2 + qsizetype(simdjson::SIMDJSON_PADDING));
    batch.resize(0);
    batch.append('[').append(QByteArrayView(text).sliced(offset, length)).append(']');
}

// Gives the pages of a big reply that were read back to the system while its records grow: the records
// of a list of hundreds of MB take more memory than its JSON (UTF-16 texts), and the reply and all its
// records must not both be whole at the peak. Only for a reply this reading holds alone, since a shared one
// is still read elsewhere; the bytes given back read as zeros, and nothing reads them again.
class ReadPages
{
public:
    static constexpr qsizetype kReleaseFrom = 64 << 20;

    explicit ReadPages(QByteArray &text)
    {
#if defined(__linux__)
        if (text.size() >= kReleaseFrom && text.data_ptr().d_ptr() && !text.data_ptr().isShared()) {
            m_page = std::uintptr_t(sysconf(_SC_PAGESIZE));
            m_data = text.data();
            // The page holding the start is left alone: the allocator's header may share it.
            m_from = (std::uintptr_t(m_data) + m_page - 1) / m_page * m_page;
        }
#else
        Q_UNUSED(text);
#endif
    }

    [[nodiscard]] bool released() const { return m_released; }

    // Every whole page before text[end].
    void releaseBefore(qsizetype end)
    {
#if defined(__linux__)
        if (!m_data)
            return;
        const std::uintptr_t to = (std::uintptr_t(m_data) + std::uintptr_t(end)) / m_page * m_page;
        if (to <= m_from)
            return;
        if (madvise(reinterpret_cast<void *>(m_from), to - m_from, MADV_DONTNEED) == 0)
            m_released = true;
        m_from = to;
#else
        Q_UNUSED(end);
#endif
    }

private:
    char *m_data = nullptr;
    std::uintptr_t m_page = 0;
    std::uintptr_t m_from = 0;
    bool m_released = false;
};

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
    sj::parser parser;
    ReadPages pages(text);
    qsizetype index = 0;
    for (qsizetype run = 0; run < batches->slices.size(); ++run) {
        const auto [offset, length] = batches->slices[run];
        fillBatch(batch, text, offset, length);
        try {
            Reader reader(batch, parser);
            index = mapListDocument(reader, action, index, mapEntry);
        } catch (const MalformedJson &error) {
            if (!pages.released())
                throw;
            throw MalformedJson{error.code, error.offset < 0 ? -1 : offset + error.offset - 1, true};
        } catch (WrongShape &shape) {
            // Pages given back can no longer be checked: the runs read so far were, the rest is checked here.
            if (!pages.released())
                throw;
            for (qsizetype rest = run; rest < batches->slices.size(); ++rest) {
                const auto [restOffset, restLength] = batches->slices[rest];
                fillBatch(batch, text, restOffset, restLength);
                if (const std::optional<MalformedJson> error = syntaxError(batch))
                    throw MalformedJson{error->code, error->offset < 0 ? -1 : restOffset + error->offset - 1, true};
            }
            shape.syntaxChecked = true;
            throw;
        }
        pages.releaseBefore(offset + length);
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
