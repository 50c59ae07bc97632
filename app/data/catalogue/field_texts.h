#pragma once

// JSON values taken as text into a record's texts (record_texts.h): in place from the reply when they have
// no escapes, so that no temporary text is made on the way. Only the catalogue's list readers include this.

#include "data/catalogue/record_texts.h"
#include "data/live/xtream_json_reader.h"

namespace velmora::field_texts {

// A value's text form: its bytes in the reply (a text without escapes, a number's own token), else a text.
struct TextOf
{
    std::string_view utf8;  // when not null; else text
    QString text;
    bool present = false;

    // What the text takes in a record's texts, its '\0' included.
    [[nodiscard]] qsizetype room() const
    {
        return present ? (utf8.data() ? qsizetype(utf8.size()) : text.size()) + 1 : 0;
    }
    [[nodiscard]] bool isEmpty() const { return utf8.data() ? utf8.empty() : text.isEmpty(); }
};

// The value taken as text; not present for null or missing.
inline TextOf textOf(const xtream::json::FieldValue &value)
{
    using Kind = xtream::json::FieldValue::Kind;
    if (value.kind == Kind::text && value.plainText.data())
        return {value.plainText, {}, true};
    if (value.isNumber() && !value.numberToken.empty())
        return {value.numberToken, {}, true};
    std::optional<QString> text = value.textForm();
    if (!text)
        return {};
    return {{}, std::move(*text), true};
}

// Not present when empty either.
inline TextOf nonEmptyTextOf(const xtream::json::FieldValue &value)
{
    TextOf text = textOf(value);
    if (text.present && text.isEmpty())
        return {};
    return text;
}

inline void appendText(RecordTexts &texts, const TextOf &text)
{
    if (text.utf8.data())
        texts.appendUtf8(text.utf8);
    else
        texts.append(text.text);
}

inline RecordTexts::Place addText(RecordTexts &texts, const TextOf &text)
{
    appendText(texts, text);
    return texts.finishText();
}

// The text at place when text is present; nothing else.
inline std::optional<QString> optionalText(const RecordTexts &texts, const TextOf &text, RecordTexts::Place place)
{
    return text.present ? std::optional(texts.text(place)) : std::nullopt;
}

}  // namespace velmora::field_texts
