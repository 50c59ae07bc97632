#pragma once

// The readings of Emby, Jellyfin and Plex item fields that the catalogue shares, on the streaming JSON
// reader: values taken as text, counts and instants with range checks, lists of names. Only the media-server
// record readers include this.

#include "data/live/xtream_json_reader.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::server_json {
inline namespace VELMORA_JSON_KERNEL_NS {

using namespace xtream::json;

// Texts that repeat from item to item of one list (genres, studios, years, ratings, containers): an equal
// value shares the text made for the first one, found by the value's bytes in the reply before any text is
// made. Holds a bounded number of values; a list of unique ones makes each as it comes.
class SharedTexts
{
public:
    [[nodiscard]] std::optional<QString> text(const FieldValue &value);

private:
    struct Entry
    {
        std::string bytes;
        QString text;
    };
    static constexpr std::size_t kMaxShared = 4096;
    // Open addressing at most half full, on a hash of the bytes: a look-up takes a compare or two.
    static constexpr std::size_t kSlots = 2 * kMaxShared;

    [[nodiscard]] static std::size_t slotOf(std::string_view bytes);

    std::vector<Entry> m_entries;
    std::vector<std::uint16_t> m_slots;  // 0 for free, else the entry's index + 1
};

// The value taken as text; null or missing give nothing. With shared, a repeated value shares its text.
[[nodiscard]] std::optional<QString> text(Reader &reader, sj::value value, SharedTexts *shared = nullptr);
// A text that must be there: "" for null.
[[nodiscard]] QString presentText(Reader &reader, sj::value value, SharedTexts *shared = nullptr);
// Whether the value is the text `expected`, compared in place when it has no escapes (no copy is made).
[[nodiscard]] bool textIs(Reader &reader, sj::value value, std::string_view expected);
// Whether the value is exactly the boolean true.
[[nodiscard]] bool isTrue(Reader &reader, sj::value value);
[[nodiscard]] sj::json_type typeOf(Reader &reader, sj::value &value);

// A number truncated to an integer; anything else (text included) is absent.
[[nodiscard]] std::optional<qint64> integer(Reader &reader, sj::value value);
// A count of items: 0 to 2^31 - 1, else absent (a server's 9e18 is no count).
[[nodiscard]] std::optional<qint64> count(Reader &reader, sj::value value);
// A length of time or a point in a title (a duration, a resume point): a number that is not negative, else absent.
[[nodiscard]] std::optional<qint64> span(Reader &reader, sj::value value);
// Epoch seconds as epoch milliseconds, within the range of a calendar date (about ±273,790 years),
// else absent: 1e17 seconds would overflow.
[[nodiscard]] std::optional<qint64> instantFromSeconds(Reader &reader, sj::value value);
// A season or episode number: 0 when absent; present but no number fails the whole list.
[[nodiscard]] int requiredIndex(Reader &reader, sj::value value, const char *field);

// Each entry of a list as text ("" for null); anything but a list gives an empty list.
[[nodiscard]] QList<QString> texts(Reader &reader, sj::value value, SharedTexts *shared = nullptr);
// The field as text of each entry that is an object holding it; anything but a list gives an empty list.
[[nodiscard]] QList<QString> namesOf(Reader &reader, sj::value value, std::string_view field,
                                     SharedTexts *shared = nullptr);

// The key of a field, in place in the reply unless it has escapes. Keys are short: they are searched 16
// bytes at a time, which the parser's padding after the text always allows.
[[nodiscard]] std::string_view fieldKey(Reader &reader, sj::field &field);

// The content of a text value in place when it has no escapes; a null view for any other value, which the
// caller then reads. The value is left unread: the parser steps over it, and the index has already checked
// such a text (its end and its UTF-8).
[[nodiscard]] std::string_view plainText(sj::value &value);

// The value as Reader::read gives it, a text without escapes taken in place without reading it.
[[nodiscard]] FieldValue valueOf(Reader &reader, sj::value value);

// Calls onField(key, value) for every member of an object; the callback reads or skips the value.
template <typename OnField>
void forEachMember(Reader &reader, sj::object &object, OnField &&onField)
{
    for (auto fieldResult : object) {
        sj::field field;
        reader.check(std::move(fieldResult).get(field));
        onField(fieldKey(reader, field), field.value());
    }
}

// Calls onItem(object) for each object of a list and skips every other entry; false when the value is no
// list (it is skipped then).
template <typename OnItem>
bool forEachObject(Reader &reader, sj::value value, OnItem &&onItem)
{
    if (typeOf(reader, value) != sj::json_type::array) {
        reader.skip(value);
        return false;
    }
    sj::array list;
    reader.check(value.get_array().get(list));
    for (auto element : list) {
        sj::value entry;
        reader.check(std::move(element).get(entry));
        sj::object object;
        // A value of another type is left as it was, to be checked by skipping it.
        const error_code code = entry.get_object().get(object);
        if (code == simdjson::INCORRECT_TYPE) {
            reader.skip(entry);
            continue;
        }
        reader.check(code);
        onItem(object);
    }
    return true;
}

// Finds the member named key of the reply's top object and hands it to onValue; every other member is
// skipped. Throws WrongShape with `missing` when the reply is no object or lacks the member.
template <typename OnValue>
void readMember(Reader &reader, sj::object &root, std::string_view key, const QString &missing, OnValue &&onValue)
{
    bool found = false;
    forEachMember(reader, root, [&](std::string_view name, sj::value value) {
        if (name == key) {
            found = true;
            onValue(value);
        } else {
            reader.skip(value);
        }
    });
    if (!found)
        throw WrongShape{missing};
}

// The reply's top object; WrongShape with `missing` when it is none.
[[nodiscard]] sj::object rootObject(Reader &reader, const QString &missing);

}  // namespace VELMORA_JSON_KERNEL_NS
}  // namespace velmora::server_json
