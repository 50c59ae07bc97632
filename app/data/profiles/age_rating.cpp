#include "data/profiles/age_rating.h"

#include <QHash>
#include <QRegularExpression>

namespace velmora {

namespace {

// The US ladders by their spelling without separators.
const QHash<QString, AgeRating> &usLadders()
{
    static const QHash<QString, AgeRating> ladders{
        {QStringLiteral("G"), {0, 0}},      {QStringLiteral("TVY"), {0, 0}},     {QStringLiteral("TVG"), {0, 0}},
        {QStringLiteral("TVY7"), {1, 7}},   {QStringLiteral("TVY7FV"), {1, 7}},  {QStringLiteral("PG"), {2, 10}},
        {QStringLiteral("TVPG"), {2, 10}},  {QStringLiteral("PG13"), {3, 13}},   {QStringLiteral("TV14"), {3, 14}},
        {QStringLiteral("R"), {4, 17}},     {QStringLiteral("TVMA"), {4, 17}},   {QStringLiteral("NC17"), {5, 18}},
    };
    return ladders;
}

constexpr int kOldestAge = 21;

// "Rated R", "RATED: PG-13"; "US-PG-13", "us/R", "USA: TV-MA".
QString withoutUsPrefixes(QString text)
{
    static const QRegularExpression rated(QStringLiteral("^RATED[\\s:]*"));
    static const QRegularExpression us(QStringLiteral("^USA?\\s*[-/:\\s]\\s*"));
    for (const QRegularExpression *prefix : {&rated, &us}) {
        const QRegularExpressionMatch found = prefix->match(text);
        if (found.hasMatch() && found.capturedLength() < text.size())
            text.remove(0, found.capturedLength());
    }
    return text;
}

std::optional<AgeRating> onUsLadders(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\\-_\\x{2010}-\\x{2015}]"));
    // Broadcast ratings carry content letters after the rating ("TV-14-LV", "TV-MA-LSV"); they do not move it.
    static const QRegularExpression contentLetters(QStringLiteral("^(TV(?:Y7|Y|G|PG|14|MA))(?:FV|[DLSV])+$"));
    QString key = text;
    key.remove(separators);
    key.replace(contentLetters, QStringLiteral("\\1"));
    const auto found = usLadders().constFind(key);
    if (found == usLadders().cend())
        return std::nullopt;
    return *found;
}

// An optional country ("DE-", "de/", "fr/-"), an optional scheme ("FSK", "MA", "R"), the age, and an
// optional "+" or letter ("15+", "12A"). A number alone is a score, not an age: it needs one of the others.
std::optional<AgeRating> ageForm(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(?:([A-Z]{2,3})[\\s/:\\-]+)?(?:([A-Z]{1,4})[\\s\\-]*)?(\\d{1,2})(\\+|[A-Z]{1,2})?$"));
    const QRegularExpressionMatch found = form.match(text);
    if (!found.hasMatch())
        return std::nullopt;
    const bool marked = found.hasCaptured(1) || found.hasCaptured(2) || found.captured(4) == QLatin1String("+");
    const int age = found.captured(3).toInt();
    if (!marked || age > kOldestAge)
        return std::nullopt;
    return AgeRating{std::nullopt, age};
}

}  // namespace

std::optional<AgeRating> ageRatingOf(const QString &text)
{
    const QString upper = text.trimmed().toUpper();
    if (upper.isEmpty())
        return std::nullopt;
    if (const std::optional<AgeRating> us = onUsLadders(withoutUsPrefixes(upper)))
        return us;
    static const QRegularExpression rated(QStringLiteral("^RATED[\\s:]*(?=.)"));
    QString bare = upper;
    bare.remove(rated);
    return ageForm(bare);
}

bool isAtOrBelow(const AgeRating &rating, const AgeRating &ceiling)
{
    if (rating.step && ceiling.step)
        return *rating.step <= *ceiling.step;
    return rating.age <= ceiling.age;
}

}  // namespace velmora
