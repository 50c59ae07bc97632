/*
 * Sorts live channels by the text of their group: regular expressions give one category, flag
 * emoji and leading words give a list of languages. The tables are built on first use into one
 * shared constant object, which the detectors, the summaries and the adult check read.
 * channelMatches() applies the chosen filters on top of the detectors, and each summary runs its
 * detector once per distinct group. An empty group still gets an answer, entertainment and
 * "other", so callers need no special case.
 */
#include "data/live/channel_taxonomy.h"

#include "data/live/taxonomy_tables.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// PCRE's \s is ASCII-only unless Unicode properties are switched on, and switching them on would also make
// \b and \w Unicode. The word rules want an ASCII \b but any white space for \s, so \s is spelled out.
const QLatin1String kAnySpace(
    R"([\s\x{85}\x{a0}\x{1680}\x{2000}-\x{200a}\x{2028}\x{2029}\x{202f}\x{205f}\x{3000}\x{feff}])");

// The white-space class replaces each \s, so a rule may write \s only outside square brackets;
// inside them, the class would end at the inserted closing bracket.
QRegularExpression compileRule(const char *pattern)
{
    QString text = QString::fromUtf8(pattern);
    text.replace(QLatin1String(R"(\s)"), kAnySpace);
    QRegularExpression expression(text, QRegularExpression::CaseInsensitiveOption);
    // Compiles now rather than at the first match, so the cost falls in building the tables.
    expression.optimize();
    Q_ASSERT(expression.isValid());
    return expression;
}

// Each letter becomes its regional indicator symbol, and two in a row show as a flag: in "US", U
// is 20 past A and gives U+1F1FA, S is 18 past and gives U+1F1F8. The letters have to be capital A
// to Z, or the sum leaves that range.
QString flagEmoji(QStringView countryCode)
{
    QString flag;
    for (const QChar letter : countryCode) {
        const char32_t indicator = U'\U0001F1E6' + char32_t(letter.unicode() - 'A');
        flag += QString::fromUcs4(&indicator, 1);
    }
    return flag;
}

struct Taxonomy
{
    QList<Category> categories;
    QList<std::pair<QString, QRegularExpression>> rules;  // category id, rule; in category order
    QList<Lang> languages;
    QHash<QString, Lang> languageByCode;
    QList<std::pair<QString, QString>> flags;  // flag emoji, language code; in table order
    QHash<QString, QString> languageByWord;
    QRegularExpression adultText;

    Taxonomy()
    {
        for (const taxonomy::CategoryRow &row : taxonomy::kCategories) {
            const QString id = QString::fromUtf8(row.id);
            categories.append({id, QString::fromUtf8(row.label)});
            // A row without a rule is still listed, but no pattern leads to it.
            if (row.rule)
                rules.append({id, compileRule(row.rule)});
        }
        for (const taxonomy::LanguageRow &row : taxonomy::kLanguages) {
            const Lang lang{QString::fromUtf8(row.code), QString::fromUtf8(row.name)};
            languages.append(lang);
            languageByCode.insert(lang.code, lang);
            const QString flagCodes = QString::fromUtf8(row.flags);
            // The pieces are views into flagCodes, which therefore has to be a named string that
            // outlives the loop.
            for (const QStringView code : QStringView(flagCodes).split(u' ', Qt::SkipEmptyParts))
                flags.append({flagEmoji(code), lang.code});
            const QString words = QString::fromUtf8(row.words);
            // A word found in two rows goes to the later one, since insert replaces, while a flag
            // in two rows keeps both languages. Lookups use lower-cased text, so the table has to
            // hold lower-case words.
            for (const QStringView word : QStringView(words).split(u',', Qt::SkipEmptyParts))
                languageByWord.insert(word.toString(), lang.code);
        }
        adultText = compileRule(taxonomy::kAdultTextPattern);
    }
};

// Built once even when several threads make the first call; references into it stay valid until
// the program exits.
const Taxonomy &tables()
{
    static const Taxonomy instance;
    return instance;
}

bool isWordSeparator(QChar c)
{
    // JavaScript's \s: Qt's space test plus the byte-order mark.
    return c.isSpace() || c == QChar(0xFEFF);
}

bool isBlankedPunctuation(QChar c)
{
    switch (c.unicode()) {
    case u'[': case u']': case u'(': case u')': case u'|': case u'/': case u'\\': case u'-': case u':':
    case u'\u2022': case u'\u00B7': case u'.':
        return true;
    default:
        return false;
    }
}

// Up to the first four pieces of the lower-cased group, split at punctuation and white space.
QStringList firstWords(const QString &group, int limit)
{
    const QString lower = group.toLower();
    QStringList words;
    qsizetype start = -1;
    // Goes one step past the last character so that the end of the text closes the last word. "US
    // | Sports-HD" gives us, sports and hd: separators in a row add no empty words, because start
    // is still -1.
    for (qsizetype i = 0; i <= lower.size() && words.size() < limit; ++i) {
        const bool boundary = i == lower.size() || isWordSeparator(lower[i]) || isBlankedPunctuation(lower[i]);
        if (boundary) {
            if (start >= 0)
                words.append(lower.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return words;
}

void addOnce(QStringList &codes, const QString &code)
{
    if (!codes.contains(code))
        codes.append(code);
}

// These have to equal the ids and codes in the tables, as they are compared with detected ones and
// returned beside them.
const QString kOther = QStringLiteral("other");
const QString kEnglish = QStringLiteral("en");
const QString kEntertainment = QStringLiteral("entertainment");
const QString kAdult = QStringLiteral("adult");

}  // namespace

const QList<Category> &allCategories()
{
    return tables().categories;
}

const QList<Lang> &allLanguages()
{
    return tables().languages;
}

QString detectCategoryForGroup(const QString &group)
{
    if (group.isEmpty())
        return kEntertainment;
    // The first matching rule wins, so where rules overlap, the category order decides.
    for (const auto &[id, rule] : tables().rules) {
        if (rule.match(group).hasMatch())
            return id;
    }
    return kEntertainment;
}

QStringList detectLanguagesForGroup(const QString &group)
{
    if (group.isEmpty())
        return {kOther};
    const Taxonomy &t = tables();
    QStringList codes;
    for (const auto &[flag, code] : t.flags) {
        if (group.contains(flag))
            addOnce(codes, code);
    }
    // Flags count anywhere in the name, words only among its first four pieces, so a language word
    // further along is ignored.
    for (const QString &word : firstWords(group, 4)) {
        const auto found = t.languageByWord.constFind(word);
        if (found != t.languageByWord.cend())
            addOnce(codes, *found);
    }
    if (codes.isEmpty())
        codes.append(kOther);
    return codes;
}

bool channelMatches(const Channel &channel, const QSet<QString> &categories, const QSet<QString> &hiddenChannelIds,
                    const QSet<QString> &hiddenGroups, const QSet<QString> &languages)
{
    return channelMatches(channel.id, channel.group.value_or(QString()), categories, hiddenChannelIds, hiddenGroups,
                          languages);
}

bool channelMatches(const QString &channelId, const QString &group, const QSet<QString> &categories,
                    const QSet<QString> &hiddenChannelIds, const QSet<QString> &hiddenGroups,
                    const QSet<QString> &languages)
{
    // Hiding beats every other filter; an empty category or language set, in contrast, means no
    // restriction.
    if (hiddenChannelIds.contains(channelId) || hiddenGroups.contains(group))
        return false;
    if (!languages.isEmpty()) {
        const QStringList detected = detectLanguagesForGroup(group);
        bool anyChosen = false;
        bool chosenBesidesEnglish = false;
        for (const QString &code : detected) {
            if (!languages.contains(code))
                continue;
            anyChosen = true;
            // With languages en and fr and the category sports chosen, a group detected as fr
            // passes whatever its category, while one detected as en has to be sports as well.
            // "other" is treated like English here.
            if (code != kEnglish && code != kOther)
                chosenBesidesEnglish = true;
        }
        if (!anyChosen)
            return false;
        // A chosen language other than English carries the channel on its own.
        if (!categories.isEmpty() && chosenBesidesEnglish)
            return true;
    }
    if (!categories.isEmpty())
        return categories.contains(detectCategoryForGroup(group));
    return true;
}

QList<CategoryCount> summarizeCategories(const LineUp &channels)
{
    // Groups repeat across a line-up, so each distinct group is classified once.
    QHash<QString, QString> categoryOfGroup;
    // Counts channels, not groups.
    QHash<QString, int> countOfCategory;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const QString &group = channels.group(i);
        auto found = categoryOfGroup.find(group);
        if (found == categoryOfGroup.end())
            found = categoryOfGroup.insert(group, detectCategoryForGroup(group));
        ++countOfCategory[*found];
    }
    QList<CategoryCount> summary;
    for (const Category &category : allCategories()) {
        const int count = countOfCategory.value(category.id);
        if (count > 0)
            summary.append({category, count});
    }
    return summary;
}

QList<LanguageCount> summarizeLanguages(const LineUp &channels)
{
    QHash<QString, QStringList> languagesOfGroup;
    QList<std::pair<QString, int>> counts;  // in the order first met
    QHash<QString, qsizetype> indexOfCode;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const QString &group = channels.group(i);
        auto found = languagesOfGroup.find(group);
        if (found == languagesOfGroup.end())
            found = languagesOfGroup.insert(group, detectLanguagesForGroup(group));
        // A channel counts once for each language of its group, so the counts can add up to more
        // than the line-up holds.
        for (const QString &code : *found) {
            const auto index = indexOfCode.constFind(code);
            if (index == indexOfCode.cend()) {
                // The size before the append is the place the new entry takes. These places hold
                // only until the sort below.
                indexOfCode.insert(code, counts.size());
                counts.append({code, 1});
            } else {
                ++counts[*index].second;
            }
        }
    }
    // The sort has to be stable to keep languages with equal counts in the order first met.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    const QHash<QString, Lang> &languageByCode = tables().languageByCode;
    QList<LanguageCount> summary;
    for (const auto &[code, count] : counts)
        summary.append({count, languageByCode.value(code, Lang{code, code})});
    return summary;
}

bool isAdultContent(const QString &title, const AdultContentHints &hints)
{
    const QRegularExpression &adultText = tables().adultText;
    if (hints.rating) {
        QString rating = hints.rating->toUpper();
        // Spaces go first, so "x x x" is read as XXX. The short ratings must match whole, since a
        // lone X or AO inside a longer rating proves nothing.
        rating.removeIf([](QChar c) { return c.isSpace(); });
        if (rating == QLatin1String("XXX") || rating == QLatin1String("X") || rating == QLatin1String("AO")
            || rating.contains(QLatin1String("ADULT")))
            return true;
    }
    if (hints.group && !hints.group->isEmpty()) {
        // The category is adult only when no earlier rule claims the group, so the text pattern is
        // tried on it too.
        if (detectCategoryForGroup(*hints.group) == kAdult || adultText.match(*hints.group).hasMatch())
            return true;
    }
    if (adultText.match(title).hasMatch())
        return true;
    if (hints.genres) {
        for (const QString &genre : *hints.genres) {
            if (adultText.match(genre).hasMatch())
                return true;
        }
    }
    return false;
}

}  // namespace velmora
