#include "data/catalogue/server_json_fields.h"

#include <limits>

namespace velmora::server_json {

namespace {

constexpr qint64 kMaxItemCount = std::numeric_limits<qint32>::max();
// The calendar range of an instant: 100,000,000 days either side of 1970, in seconds.
constexpr qint64 kMaxInstantSeconds = 8'640'000'000'000;

}  // namespace

sj::json_type typeOf(Reader &reader, sj::value &value)
{
    sj::json_type type;
    reader.check(value.type().get(type));
    return type;
}

std::optional<QString> SharedTexts::text(const FieldValue &value)
{
    // Enough for every genre, studio, year and rating of a library; unique values stop being kept there.
    constexpr size_t kMaxShared = 4096;
    const std::string_view bytes = value.kind == FieldValue::Kind::text ? value.plainText
                                   : value.isNumber()                   ? value.numberToken
                                                                        : std::string_view();
    if (!bytes.data())
        return value.textForm();
    if (const auto found = m_texts.find(bytes); found != m_texts.end())
        return found->second;
    QString made = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (m_texts.size() < kMaxShared)
        m_texts.emplace(std::string(bytes), made);
    return made;
}

std::optional<QString> text(Reader &reader, sj::value value, SharedTexts *shared)
{
    const FieldValue read = reader.read(value);
    return shared ? shared->text(read) : read.textForm();
}

QString presentText(Reader &reader, sj::value value, SharedTexts *shared)
{
    return text(reader, value, shared).value_or(QString());
}

bool textIs(Reader &reader, sj::value value, std::string_view expected)
{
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
    if (!truncated)
        throw WrongShape{QStringLiteral("\"%1\" is not a number: %2")
                             .arg(QLatin1String(field), number.textForm().value_or(QString()))};
    return int(std::clamp<qint64>(*truncated, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QList<QString> texts(Reader &reader, sj::value value, SharedTexts *shared)
{
    QList<QString> list;
    if (typeOf(reader, value) != sj::json_type::array) {
        reader.skip(value);
        return list;
    }
    sj::array array;
    reader.check(value.get_array().get(array));
    for (auto element : array) {
        sj::value entry;
        reader.check(std::move(element).get(entry));
        list.append(presentText(reader, entry, shared));
    }
    return list;
}

QList<QString> namesOf(Reader &reader, sj::value value, std::string_view field, SharedTexts *shared)
{
    QList<QString> names;
    forEachObject(reader, value, [&](sj::object &object) {
        forEachField(reader, object, [&](std::string_view key, sj::value member) {
            if (key == field)
                names.append(presentText(reader, member, shared));
            else
                reader.skip(member);
        });
    });
    return names;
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

}  // namespace velmora::server_json
