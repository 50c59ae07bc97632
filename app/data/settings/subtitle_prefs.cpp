/*
 * Converts the preferences to and from JSON and makes changed copies of them. Reading forgives a
 * missing key but not a wrong type, and readInto() applies that rule to each field. The key names
 * are spelled out in toJson(), jsonOrder() and fromJson(), so a new field has to be added to all
 * three, as well as to Changes and copyWith().
 */
#include "data/settings/subtitle_prefs.h"

#include "platform/errors.h"
#include "platform/json_values.h"

namespace velmora {

namespace {

// Never returns, so readInto() converts a value only after its type test has passed. A text under
// "fontSize" gives: Subtitle preference "fontSize" is not a number.
[[noreturn]] void wrongType(const QString &key, const char *expected)
{
    throw ProgrammingError(QStringLiteral("Subtitle preference \"%1\" is not %2").arg(key, QLatin1String(expected)));
}

template<typename T, typename Read>
void readInto(const QJsonObject &json, const QString &key, T &field, bool (QJsonValue::*is)() const, Read read,
              const char *expected)
{
    const QJsonValue v = json.value(key);
    // Undefined means that the key is absent. A JSON null is a present value, so it fails the type
    // test: {} leaves fontSize at 32.0, while {"fontSize": null} throws.
    if (v.isUndefined())
        return;
    if (!(v.*is)())
        wrongType(key, expected);
    field = read(v);
}

}  // namespace

QJsonObject SubtitlePrefs::toJson() const
{
    return QJsonObject{{QStringLiteral("fontSize"), fontSize},
                       {QStringLiteral("bgOpacity"), bgOpacity},
                       {QStringLiteral("textColor"), textColor},
                       {QStringLiteral("audioLang"), audioLang},
                       {QStringLiteral("subtitleLang"), subtitleLang},
                       {QStringLiteral("playbackSpeed"), playbackSpeed},
                       {QStringLiteral("autoSkipIntro"), autoSkipIntro},
                       {QStringLiteral("autoSkipCredits"), autoSkipCredits},
                       {QStringLiteral("autoDownloadNext"), autoDownloadNext}};
}

const JsonOrder &SubtitlePrefs::jsonOrder()
{
    // QJsonObject keeps its keys sorted, so the field order has to be held apart from it. The list
    // is built on the first call and shared afterwards.
    static const JsonOrder order{"fontSize", "bgOpacity", "textColor", "audioLang", "subtitleLang",
                                 "playbackSpeed", "autoSkipIntro", "autoSkipCredits", "autoDownloadNext"};
    return order;
}

SubtitlePrefs SubtitlePrefs::fromJson(const QJsonObject &json)
{
    // Starts from the struct's defaults, which stay wherever readInto() finds no key.
    SubtitlePrefs p;
    const auto real = [](const QJsonValue &v) { return v.toDouble(); };
    const auto text = [](const QJsonValue &v) { return v.toString(); };
    const auto flag = [](const QJsonValue &v) { return v.toBool(); };
    readInto(json, QStringLiteral("fontSize"), p.fontSize, &QJsonValue::isDouble, real, "a number");
    readInto(json, QStringLiteral("bgOpacity"), p.bgOpacity, &QJsonValue::isDouble, real, "a number");
    // The default colour 0xFFFFFFFF is 4294967295, more than a 32-bit int holds;
    // QJsonValue::toInt() would give 0 for it.
    readInto(json, QStringLiteral("textColor"), p.textColor, &QJsonValue::isDouble,
             [](const QJsonValue &v) { return jsonValueAsInt(v); }, "a number");
    readInto(json, QStringLiteral("audioLang"), p.audioLang, &QJsonValue::isString, text, "a text");
    readInto(json, QStringLiteral("subtitleLang"), p.subtitleLang, &QJsonValue::isString, text, "a text");
    readInto(json, QStringLiteral("playbackSpeed"), p.playbackSpeed, &QJsonValue::isDouble, real, "a number");
    readInto(json, QStringLiteral("autoSkipIntro"), p.autoSkipIntro, &QJsonValue::isBool, flag, "a boolean");
    readInto(json, QStringLiteral("autoSkipCredits"), p.autoSkipCredits, &QJsonValue::isBool, flag, "a boolean");
    readInto(json, QStringLiteral("autoDownloadNext"), p.autoDownloadNext, &QJsonValue::isBool, flag, "a boolean");
    return p;
}

SubtitlePrefs SubtitlePrefs::copyWith(const Changes &c) const
{
    // An unset change keeps the current value. A set one wins even when it is false or empty, so
    // an audioLang of "" clears the language preference.
    SubtitlePrefs p = *this;
    p.fontSize = c.fontSize.value_or(p.fontSize);
    p.bgOpacity = c.bgOpacity.value_or(p.bgOpacity);
    p.textColor = c.textColor.value_or(p.textColor);
    p.audioLang = c.audioLang.value_or(p.audioLang);
    p.subtitleLang = c.subtitleLang.value_or(p.subtitleLang);
    p.playbackSpeed = c.playbackSpeed.value_or(p.playbackSpeed);
    p.autoSkipIntro = c.autoSkipIntro.value_or(p.autoSkipIntro);
    p.autoSkipCredits = c.autoSkipCredits.value_or(p.autoSkipCredits);
    p.autoDownloadNext = c.autoDownloadNext.value_or(p.autoDownloadNext);
    return p;
}

}  // namespace velmora
