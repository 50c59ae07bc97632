#include "data/catalogue/server_json_fields.h"

#include <QVarLengthArray>

#include <bit>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::server_json {
inline namespace VELMORA_JSON_KERNEL_NS {

namespace {

constexpr qint64 kMaxItemCount = std::numeric_limits<qint32>::max();
// The calendar range of an instant: 100,000,000 days either side of 1970, in seconds.
constexpr qint64 kMaxInstantSeconds = 8'640'000'000'000;

// The length of a string's content up to its closing quote; none when an escape comes first. Strings of
// keys and values are short: they are searched 16 bytes at a time, which the parser's padding after the
// text always allows, as the closing quote is always there.
inline std::optional<std::size_t> plainLength(const char *content)
{
    const char *end = content;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (;; end += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(end));
        const auto stops =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash))));
        if (stops != 0) {
            end += std::countr_zero(stops);
            break;
        }
    }
#else
    while (*end != '"' && *end != '\\')
        ++end;
#endif
    if (*end != '"')
        return std::nullopt;
    return std::size_t(end - content);
}

}  // namespace

std::string_view fieldKey(Reader &reader, sj::field &field)
{
    const char *content = field.key().raw();
    if (const std::optional<std::size_t> length = plainLength(content))
        return std::string_view(content, *length);
    std::string_view unescaped;
    reader.check(field.unescaped_key().get(unescaped));
    return unescaped;
}

std::string_view plainText(sj::value &value)
{
    const std::string_view token = value.raw_json_token();
    if (token.empty() || token.front() != '"')
        return {};
    const std::optional<std::size_t> length = plainLength(token.data() + 1);
    return length ? std::string_view(token.data() + 1, *length) : std::string_view();
}

FieldValue valueOf(Reader &reader, sj::value value)
{
    if (const std::string_view plain = plainText(value); plain.data()) {
        FieldValue text;
        text.kind = FieldValue::Kind::text;
        text.plainText = plain;
        return text;
    }
    return reader.read(value);
}

sj::json_type typeOf(Reader &reader, sj::value &value)
{
    sj::json_type type;
    reader.check(value.type().get(type));
    return type;
}

std::size_t SharedTexts::slotOf(std::string_view bytes)
{
    std::uint64_t hash = bytes.size() * 0x9e3779b97f4a7c15ULL;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        hash = (hash ^ word) * 0xff51afd7ed558ccdULL;
        hash ^= hash >> 32;
    }
    std::uint64_t tail = 0;
    for (std::size_t shift = 0; at < bytes.size(); ++at, shift += 8)
        tail |= std::uint64_t(static_cast<unsigned char>(bytes[at])) << shift;
    hash = (hash ^ tail) * 0xc4ceb9fe1a85ec53ULL;
    return std::size_t(hash ^ (hash >> 29)) & (kSlots - 1);
}

std::optional<QString> SharedTexts::text(const FieldValue &value)
{
    // Enough for every genre, studio, year and rating of a library; unique values stop being kept there.
    const std::string_view bytes = value.kind == FieldValue::Kind::text ? value.plainText
                                   : value.isNumber()                   ? value.numberToken
                                                                        : std::string_view();
    if (!bytes.data())
        return value.textForm();
    if (m_slots.empty())
        m_slots.resize(kSlots);
    std::size_t slot = slotOf(bytes);
    for (; m_slots[slot] != 0; slot = (slot + 1) & (kSlots - 1)) {
        const Entry &entry = m_entries[m_slots[slot] - 1];
        if (entry.bytes == bytes)
            return entry.text;
    }
    QString made = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (m_entries.size() < kMaxShared) {
        m_entries.push_back({std::string(bytes), made});
        m_slots[slot] = std::uint16_t(m_entries.size());
    }
    return made;
}

std::optional<QString> text(Reader &reader, sj::value value, SharedTexts *shared)
{
    const FieldValue read = valueOf(reader, value);
    return shared ? shared->text(read) : read.textForm();
}

QString presentText(Reader &reader, sj::value value, SharedTexts *shared)
{
    return text(reader, value, shared).value_or(QString());
}

bool textIs(Reader &reader, sj::value value, std::string_view expected)
{
    if (const std::string_view plain = plainText(value); plain.data())
        return plain == expected;
    if (typeOf(reader, value) != sj::json_type::string) {
        reader.skip(value);
        return false;
    }
    std::string_view token = value.raw_json_token();
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    if (token.find('\\') != std::string_view::npos)
        return presentText(reader, value) == QString::fromUtf8(expected.data(), qsizetype(expected.size()));
    reader.skip(value);
    return token.size() >= 2 && token.substr(1, token.size() - 2) == expected;
}

bool isTrue(Reader &reader, sj::value value)
{
    if (typeOf(reader, value) != sj::json_type::boolean) {
        reader.skip(value);
        return false;
    }
    bool flag = false;
    reader.check(value.get_bool().get(flag));
    return flag;
}

std::optional<qint64> integer(Reader &reader, sj::value value)
{
    return reader.read(value).truncated();
}

std::optional<qint64> count(Reader &reader, sj::value value)
{
    const std::optional<qint64> number = integer(reader, value);
    if (!number || *number < 0 || *number > kMaxItemCount)
        return std::nullopt;
    return number;
}

std::optional<qint64> span(Reader &reader, sj::value value)
{
    const std::optional<qint64> number = integer(reader, value);
    return number && *number >= 0 ? number : std::nullopt;
}

std::optional<qint64> instantFromSeconds(Reader &reader, sj::value value)
{
    const std::optional<qint64> seconds = integer(reader, value);
    if (!seconds || *seconds < -kMaxInstantSeconds || *seconds > kMaxInstantSeconds)
        return std::nullopt;
    return *seconds * 1000;
}

int requiredIndex(Reader &reader, sj::value value, const char *field)
{
    const FieldValue number = reader.read(value);
    if (number.isAbsent())
        return 0;
    const std::optional<qint64> truncated = number.truncated();
    if (!truncated && number.isNumber())
        throw WrongShape{QStringLiteral("\"%1\" is a number too large to read: %2")
                             .arg(QLatin1String(field), number.textForm().value_or(QString())),
                         false, true};
    if (!truncated)
        throw WrongShape{QStringLiteral("\"%1\" is not a number: %2")
                             .arg(QLatin1String(field), number.textForm().value_or(QString()))};
    return int(std::clamp<qint64>(*truncated, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

namespace {

// Texts gathered on the stack first, so that the list is made once at its length: most lists of names are
// a few entries long, which growing one by one would allocate twice or three times.
using NameBuffer = QVarLengthArray<QString, 16>;

QList<QString> listOf(NameBuffer &names)
{
    return QList<QString>(std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
}

}  // namespace

QList<QString> texts(Reader &reader, sj::value value, SharedTexts *shared)
{
    if (typeOf(reader, value) != sj::json_type::array) {
        reader.skip(value);
        return {};
    }
    NameBuffer list;
    sj::array array;
    reader.check(value.get_array().get(array));
    for (auto element : array) {
        sj::value entry;
        reader.check(std::move(element).get(entry));
        list.append(presentText(reader, entry, shared));
    }
    return listOf(list);
}

QList<QString> namesOf(Reader &reader, sj::value value, std::string_view field, SharedTexts *shared)
{
    NameBuffer names;
    forEachObject(reader, value, [&](sj::object &object) {
        forEachMember(reader, object, [&](std::string_view key, sj::value member) {
            if (key == field)
                names.append(presentText(reader, member, shared));
            else
                reader.skip(member);
        });
    });
    return listOf(names);
}

sj::object rootObject(Reader &reader, const QString &missing)
{
    sj::object root;
    const error_code code = reader.document().get_object().get(root);
    if (code == simdjson::INCORRECT_TYPE || code == simdjson::SCALAR_DOCUMENT_AS_VALUE)
        throw WrongShape{missing};
    reader.check(code);
    return root;
}

}  // namespace VELMORA_JSON_KERNEL_NS
}  // namespace velmora::server_json
