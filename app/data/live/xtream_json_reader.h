#pragma once

// The simdjson reading that the Xtream list replies share: big replies are read straight into records,
// a run of entries at a time, without a JSON tree. Only the list mappers include this.

#include "data/catalogue/record_pages.h"
#include "data/live/json_list_batches.h"
#include "platform/errors.h"
#include "platform/json_kernel.h"
#include "platform/parallel_runs.h"
#include "platform/utf8_repair.h"

#include <QByteArray>
#include <QDebug>
#include <QList>
#include <QLocale>
#include <QString>

#include <simdjson.h>

#if defined(__linux__)
#include <unistd.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velmora::xtream::json {
inline namespace VELMORA_JSON_KERNEL_NS {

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
    // A whole number past 64 bits: a fault of the reply's format (an Exception), not of its shape.
    bool numberTooLarge = false;
};

// A field's value as far as the mapping cares: its kind, and its number or text form.
struct FieldValue
{
    enum class Kind { missing, null, integer, real, text };
    Kind kind = Kind::missing;
    qint64 integer = 0;
    double real = 0;
    // A text's UTF-8 stays where it was read (plainText, not null then) until someone asks for it: in the
    // reply when it has no escapes, else unescaped in the parser's buffer, which holds it while the document
    // is read. A text that repeats from entry to entry is compared there and built once. Others are in text.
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
        // Text with escapes is rare here: it is made into bytes first.
        const QByteArray escaped = plainText.data() ? QByteArray() : text.toUtf8();
        const std::optional<qint64> parsed =
            decimal(plainText.data() ? plainText : std::string_view(escaped.constData(), std::size_t(escaped.size())));
        if (!parsed)
            return *this;
        FieldValue result;
        result.kind = Kind::integer;
        result.integer = *parsed;
        return result;
    }
    // Optional '-', then digits, 1 to 19 characters in all, within 64 bits.
    [[nodiscard]] static std::optional<qint64> decimal(std::string_view digits)
    {
        if (digits.empty() || digits.size() > 19)
            return std::nullopt;
        const std::size_t start = digits.front() == '-' ? 1 : 0;
        if (start == digits.size())
            return std::nullopt;
        for (std::size_t i = start; i < digits.size(); ++i) {
            if (digits[i] < '0' || digits[i] > '9')
                return std::nullopt;
        }
        qint64 value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        return value;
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
    // A whole number, or decimal text, that does not fit in 64 bits.
    [[nodiscard]] bool isOversizedInteger() const
    {
        if (kind == Kind::real)
            return std::trunc(real) == real && !truncated();
        if (kind != Kind::text)
            return false;
        const QByteArray escaped = plainText.data() ? QByteArray() : text.toUtf8();
        std::string_view digits =
            plainText.data() ? plainText : std::string_view(escaped.constData(), std::size_t(escaped.size()));
        if (!digits.empty() && digits.front() == '-')
            digits.remove_prefix(1);
        return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })
            && !decimal(digits);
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
    // Deeper nesting is refused as malformed: no list a server sends comes near it.
    static constexpr qsizetype kMaxNesting = 1024;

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
        allowNesting(parser, std::size_t(body.size()));
        check(parser.iterate(m_begin, std::size_t(body.size()), std::size_t(body.capacity())).get(m_document));
        m_started = true;
    }
    // A part of a bigger text, read where it lies; capacity counts the bytes readable from begin on.
    Reader(const char *begin, std::size_t size, std::size_t capacity, sj::parser &parser)
        : m_begin(begin)
    {
        allowNesting(parser, size);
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
            const qsizetype outerDepth = qsizetype(value.current_depth()) - 1;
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
            if (outerDepth + nestingOf(raw) > kMaxNesting)
                check(simdjson::DEPTH_ERROR);
            result.kind = FieldValue::Kind::text;
            result.text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
            break;
        }
        }
        return result;
    }

    // Checks a value nobody needs, so that malformed text anywhere in the reply is still noticed. A scalar
    // whose token is plainly well-formed is left unread (on-demand steps over it); any other goes through
    // the parser's own reading, which reports what is wrong with it.
    void skip(sj::value value)
    {
        const std::string_view token = value.raw_json_token();
        switch (token.empty() ? '\0' : token.front()) {
        case '"':
            // The index has checked its end and its UTF-8; only escapes are left to check.
            if (!std::memchr(token.data(), '\\', token.size()))
                return;
            break;
        case 't':
        case 'f':
        case 'n':
            if (isAtom(withoutBlanks(token)))
                return;
            break;
        case '-':
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
            if (isPlainNumber(withoutBlanks(token)))
                return;
            break;
        case '[':
        case '{':
            skipContainers(value);
            return;
        default:
            break;
        }
        skipByReading(value);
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
    static std::string_view withoutBlanks(std::string_view token)
    {
        while (!token.empty() && isJsonBlank(token.back()))
            token.remove_suffix(1);
        return token;
    }

    static bool isAtom(std::string_view token) { return token == "null" || token == "true" || token == "false"; }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // A number the parser surely takes: at most 18 characters, -?(0|[1-9][0-9]*)(.[0-9]+)?, no exponent.
    static bool isPlainNumber(std::string_view token)
    {
        if (token.empty() || token.size() > 18)
            return false;
        std::size_t at = token.front() == '-' ? 1 : 0;
        if (at == token.size() || !isDigit(token[at]))
            return false;
        if (token[at] == '0')
            ++at;
        else
            while (at < token.size() && isDigit(token[at]))
                ++at;
        if (at < token.size() && token[at] == '.') {
            const std::size_t fraction = ++at;
            while (at < token.size() && isDigit(token[at]))
                ++at;
            if (at == fraction)
                return false;
        }
        return at == token.size();
    }

    // Whether a scalar was checked here; containers are left to the caller.
    bool skipScalar(sj::value &value)
    {
        const std::string_view token = value.raw_json_token();
        switch (token.empty() ? '\0' : token.front()) {
        case '[':
        case '{':
            return false;
        default:
            skip(value);
            return true;
        }
    }

    // Walks nested containers with a stack of its own, not the call stack: the nesting is the sender's to
    // choose, and a worker thread's stack is soon used up.
    void skipContainers(sj::value &value)
    {
        // Kept by the reader so that skipping the many small objects of a list allocates nothing.
        std::vector<OpenContainer> &open = m_open;
        open.clear();
        const qsizetype outerDepth = qsizetype(value.current_depth()) - 1;
        const auto enter = [&](sj::value &container) {
            if (outerDepth + qsizetype(open.size()) + 1 > kMaxNesting)
                check(simdjson::DEPTH_ERROR);
            sj::json_type type;
            check(container.type().get(type));
            OpenContainer frame;
            if (type == sj::json_type::array) {
                sj::array array;
                check(container.get_array().get(array));
                check(array.begin().get(frame.element));
                check(array.end().get(frame.elementsEnd));
            } else {
                sj::object object;
                check(container.get_object().get(object));
                frame.isObject = true;
                check(object.begin().get(frame.field));
                check(object.end().get(frame.fieldsEnd));
            }
            open.push_back(frame);
        };
        enter(value);
        while (!open.empty()) {
            OpenContainer &top = open.back();
            sj::value child;
            if (top.isObject) {
                if (top.started)
                    ++top.field;
                top.started = true;
                if (top.field == top.fieldsEnd) {
                    open.pop_back();
                    continue;
                }
                sj::field field;
                check((*top.field).get(field));
                (void)key(field);
                child = field.value();
            } else {
                if (top.started)
                    ++top.element;
                top.started = true;
                if (top.element == top.elementsEnd) {
                    open.pop_back();
                    continue;
                }
                check((*top.element).get(child));
            }
            if (!skipScalar(child))
                enter(child);
        }
    }

    // The deepest nesting of brackets in a container's JSON text, strings left out.
    static qsizetype nestingOf(std::string_view json)
    {
        qsizetype depth = 0;
        qsizetype deepest = 0;
        bool inString = false;
        for (std::size_t at = 0; at < json.size(); ++at) {
            const char c = json[at];
            if (inString) {
                if (c == '\\')
                    ++at;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                deepest = std::max(deepest, ++depth);
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
        return deepest;
    }

    void skipByReading(sj::value &value)
    {
        sj::json_type type;
        check(value.type().get(type));
        if (type != sj::json_type::string) {
            (void)read(value);
            return;
        }
        std::string_view text;
        check(value.get_string().get(text));
    }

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
        result.plainText = text;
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

    // simdjson counts the document as a level of its own, and its checking builds hold it to the depth
    // its parser was made for: a parser is made for one level more than this reader walks.
    void allowNesting(sj::parser &parser, std::size_t length)
    {
        if (parser.max_depth() <= std::size_t(kMaxNesting))
            check(parser.allocate(std::max(length, parser.capacity()), std::size_t(kMaxNesting) + 1));
    }

    struct OpenContainer
    {
        bool isObject = false;
        bool started = false;
        sj::array_iterator element;
        sj::array_iterator elementsEnd;
        sj::object_iterator field;
        sj::object_iterator fieldsEnd;
    };

    sj::parser m_ownParser;
    sj::document m_document;
    std::vector<OpenContainer> m_open;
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
    // One bad byte in a name must not cost the whole list.
    if (const qsizetype replaced = repairUtf8(body))
        qWarning("reply to %s: %lld invalid UTF-8 sequences replaced", action, static_cast<long long>(replaced));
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
        if (shape.numberTooLarge)
            throw Exception(shape.message, Recovery::Permanent);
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
            // Length and first byte rule out nearly every other key before the bytes are compared.
            if (slot.key.size() == key.size() && !key.empty() && slot.key.front() == key.front()
                && std::memcmp(slot.key.data(), key.data(), key.size()) == 0) {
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
        if (releasePages(reinterpret_cast<const void *>(m_from), to - m_from))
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

// Turns the failure of one run of a split list into the reply's failure. Malformed text is reported at its
// place in the whole reply: by the caller's check of the whole reply while every page is there, else here.
// A wrong shape counts only once the whole reply is known to be well-formed.
[[noreturn]] inline void rethrowRunFailure(const std::exception_ptr &failure, const QByteArray &text,
                                           const JsonListBatches &batches, qsizetype run, const ReadPages &pages)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MalformedJson &error) {
        if (!pages.released())
            throw;
        const qsizetype offset = batches.slices[run].first;
        throw MalformedJson{error.code, error.offset < 0 ? -1 : offset + error.offset - 1, true};
    } catch (WrongShape &shape) {
        // Pages given back can no longer be checked: the runs read so far were, the rest is checked here.
        if (!pages.released())
            throw;
        QByteArray batch;
        for (qsizetype rest = run; rest < batches.slices.size(); ++rest) {
            const auto [restOffset, restLength] = batches.slices[rest];
            fillBatch(batch, text, restOffset, restLength);
            if (const std::optional<MalformedJson> error = syntaxError(batch))
                throw MalformedJson{error->code, error->offset < 0 ? -1 : restOffset + error->offset - 1, true};
        }
        shape.syntaxChecked = true;
        throw;
    }
}

// Maps every entry of a list reply. The parser's index of a whole reply of tens of thousands of entries
// costs about as much memory as the reply; a run of entries at a time keeps that small. reserve(n) is told
// the number of entries first when the reply could be split.
template <typename MapEntry, typename Reserve>
void mapListInBatches(QByteArray &text, const QString &action, MapEntry &&mapEntry, Reserve &&reserve)
{
    const std::optional<JsonListBatches> batches = splitJsonList(text, jsonListRunBytes());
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
        } catch (...) {
            rethrowRunFailure(std::current_exception(), text, *batches, run, pages);
        }
        pages.releaseBefore(offset + length);
    }
}

// The records of a split list, each made in its place in a list allocated at the list's length by the run
// that reads it, on whatever thread; the list holds them once every run has succeeded. A list made at its
// length first would touch all its memory on one thread, while the whole reply is still there. A run may make
// fewer records than it has entries (entries it skips): the later records then move up to close the gap.
template <typename Item>
class RecordsInPlace
{
public:
    explicit RecordsInPlace(const JsonListBatches &batches)
        : m_firstElements(batches.firstElements.cbegin(), batches.firstElements.cend())
        , m_elements(batches.elements)
        , m_storage(QTypedArrayData<Item>::allocate(batches.elements))
        , m_made(std::size_t(batches.slices.size()), 0)
    {
        if (!m_storage.data())
            qBadAlloc();
        adviseHugePages(m_storage.data(), std::size_t(batches.elements) * sizeof(Item));
    }
    RecordsInPlace(const RecordsInPlace &) = delete;
    RecordsInPlace &operator=(const RecordsInPlace &) = delete;

    ~RecordsInPlace()
    {
        if (m_listed)
            return;
        for (std::size_t run = 0; run < m_made.size(); ++run) {
            Item *const first = m_storage.data() + m_firstElements[run];
            std::destroy(first, first + m_made[run]);
        }
    }

    // The next record of `run`, after those it made so far. Only the thread reading `run` makes its records.
    Item &makeNext(qsizetype run)
    {
        const std::size_t at = std::size_t(run);
        const qsizetype index = m_firstElements[at] + m_made[at];
        const qsizetype end = at + 1 < m_firstElements.size() ? m_firstElements[at + 1] : m_elements;
        // The parser and the splitter count the same elements; a run that says otherwise is refused.
        if (index >= end)
            throw MalformedJson{simdjson::TAPE_ERROR, -1};
        Item *const item = new (m_storage.data() + index) Item();
        ++m_made[at];
        return *item;
    }

    // Once every run made all its records.
    QList<Item> list()
    {
        Item *const data = m_storage.data();
        qsizetype to = 0;
        for (std::size_t run = 0; run < m_made.size(); ++run) {
            const qsizetype from = m_firstElements[run];
            // Moved down one at a time: a place written is a gap, or one already moved on.
            for (qsizetype k = 0; to != from && k < m_made[run]; ++k) {
                new (data + to + k) Item(std::move(data[from + k]));
                std::destroy_at(data + from + k);
            }
            to += m_made[run];
        }
        m_storage.size = to;
        m_listed = true;
        return QList<Item>(m_storage);
    }

private:
    // Of each run. A deep copy: runs on several threads read it, and a shared QList would detach under them.
    std::vector<qsizetype> m_firstElements;
    qsizetype m_elements;
    QArrayDataPointer<Item> m_storage;
    std::vector<qsizetype> m_made;
    bool m_listed = false;
};

// Reads each run of a split list as a list of its own ("[" + run + "]"), the runs on `threads` threads at
// once (parallel_runs.h), each thread with a buffer and a parser of its own: readRun(reader, run, slot).
// listBegin is where the list starts in text (the runs' offsets count from it). The failure as
// forEachRunInParallel gives it.
template <typename ReadRun>
std::optional<RunFailure> readRunDocuments(const QByteArray &text, qsizetype listBegin, const JsonListBatches &batches,
                                           int threads, ReadRun &&readRun,
                                           const std::function<void(qsizetype)> &finish)
{
    struct Buffers
    {
        QByteArray batch;
        sj::parser parser;
    };
    std::vector<Buffers> buffers(static_cast<std::size_t>(threads));
    const auto work = [&](qsizetype run, int slot) {
        Buffers &own = buffers[std::size_t(slot)];
        const auto [offset, length] = batches.slices[run];
        fillBatch(own.batch, text, listBegin + offset, length);
        Reader reader(own.batch, own.parser);
        readRun(reader, run, slot);
    };
    return forEachRunInParallel(batches.slices.size(), threads, work, finish);
}

// Maps every entry of a list reply into records, the runs of a big list on a few threads at once
// (parallel_runs.h). mapper(reader, object, index, item) fills the record of one entry, made in its place in
// the list; newMapper() makes one mapper per run, which it may keep what it likes in. The records, their order
// and the failures are those of reading the runs one after the other. checkCount(n) is told the number of
// entries first when the reply could be split.
template <typename Item, typename NewMapper, typename CheckCount>
QList<Item> mapListInRuns(QByteArray &text, const QString &action, NewMapper &&newMapper, CheckCount &&checkCount)
{
    QList<Item> items;
    const std::optional<JsonListBatches> batches = splitJsonList(text, jsonListRunBytes());
    if (!batches) {
        auto mapper = newMapper();
        auto mapEntry = [&](Reader &reader, sj::object &object, qsizetype index) {
            mapper(reader, object, index, items.emplaceBack());
        };
        Reader reader(text);
        (void)mapListDocument(reader, action, 0, mapEntry);
        return items;
    }
    checkCount(batches->elements);
    if (batches->elements == 0)
        return items;
    RecordsInPlace<Item> records(*batches);
    const qsizetype runs = batches->slices.size();
    ReadPages pages(text);
    const auto readRun = [&](Reader &reader, qsizetype run, int) {
        const qsizetype end = run + 1 < runs ? batches->firstElements[run + 1] : batches->elements;
        auto mapper = newMapper();
        auto mapEntry = [&](Reader &entryReader, sj::object &object, qsizetype index) {
            mapper(entryReader, object, index, records.makeNext(run));
        };
        if (mapListDocument(reader, action, batches->firstElements[run], mapEntry) != end)
            throw MalformedJson{simdjson::TAPE_ERROR, -1};
    };
    const auto finishRun = [&](qsizetype run) {
        const auto [offset, length] = batches->slices[run];
        pages.releaseBefore(offset + length);
    };
    if (const std::optional<RunFailure> failure =
            readRunDocuments(text, 0, *batches, parallelRunThreads(runs), readRun, finishRun))
        rethrowRunFailure(failure->error, text, *batches, failure->run, pages);
    return records.list();
}

// A number field every entry must have (an id): its truncated value. Not a number, or out of range, fails
// the whole reply.
inline qint64 requiredNumber(const FieldValue &value, const char *field, qsizetype index, const QString &action)
{
    const std::optional<qint64> number = value.truncated();
    if (number)
        return *number;
    if (value.isNumber() || value.isOversizedInteger())
        throw WrongShape{QStringLiteral("Entry %1 of the reply to %2: \"%3\" is a number too large to read")
                             .arg(index)
                             .arg(action, QLatin1String(field)),
                         false, true};
    throw WrongShape{QStringLiteral("Entry %1 of the reply to %2: \"%3\" is not a number")
                         .arg(index)
                         .arg(action, QLatin1String(field))};
}

inline std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

}  // namespace VELMORA_JSON_KERNEL_NS
}  // namespace velmora::xtream::json
