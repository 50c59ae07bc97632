/*
 * Judges channels by name and group text, then turns those verdicts and the wizard's choices into
 * a visible count, a preferences record and a ranked list of picks. LineupTraits does the pattern
 * matching and the group lookups once, in its constructor. previewCount, lineupPrefs and
 * refineCandidates then read the stored results by channel index, so a recount after a changed
 * switch runs no regular expression.
 */
#include "ui/screens/live/lineup_wizard/lineup_rules.h"

#include "data/live/channel_taxonomy.h"

#include <QRegularExpression>

#include <algorithm>

namespace velmora {

namespace {

// The patterns run case-sensitively on a copy of the name with only the ASCII letters upper-cased, so
// that no other letter folds into A to Z; \b, \w and \d are ASCII as they stand in PCRE2, "\z" keeps "$"
// from matching before a final line break, and VELMORA_SPACE is the full set of white space, not only ASCII.
#define VELMORA_SPACE_CHARS "\\t\\n\\v\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"
#define VELMORA_SPACE "[" VELMORA_SPACE_CHARS "]"

QRegularExpression compiled(const char *pattern)
{
    QRegularExpression re(QString::fromLatin1(pattern));
    re.optimize();
    return re;
}

// Three alternatives: a name made of filler signs and white space alone, a title framed by signs
// such as "### SPORTS ###", or a marker word between word boundaries. The pattern knows capital
// letters only, so the name has to go through asciiUpper first.
const QRegularExpression &cruftRe()
{
    static const QRegularExpression re = compiled(
        "(^[#=*\\-" VELMORA_SPACE_CHARS "]+\\z)"
        "|(^[#=*]+" VELMORA_SPACE "*[A-Z][A-Z0-9 \\-/]+" VELMORA_SPACE "*[#=*]+\\z)"
        "|\\b(TEST|TESTING|24[\\-/ ]?7|24X7|PPV|VIP|PREMIUM|BACKUP|NO[\\-_ ]?EPG|DUMMY|PLACEHOLDER|EVENT[\\-_ ]?\\d)\\b");
    return re;
}

#undef VELMORA_SPACE
#undef VELMORA_SPACE_CHARS

struct QualityPattern
{
    ChannelQuality quality;
    QRegularExpression re;
};

// Order decides, because the first match wins: "NEWS HD 4K" is uhd, not hd. The word boundaries
// keep "FHD" from matching the HD pattern, as no boundary lies between F and H.
const QList<QualityPattern> &qualityPatterns()
{
    static const QList<QualityPattern> patterns{
        {ChannelQuality::uhd, compiled("\\b(4K|UHD|2160P?)\\b")},
        {ChannelQuality::fhd, compiled("\\b(FHD|1080P?)\\b")},
        {ChannelQuality::hd, compiled("\\b(HD|720P?)\\b")},
        {ChannelQuality::sd, compiled("\\b(SD|480P?|LOW)\\b")},
    };
    return patterns;
}

QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 0x20);
    }
    return out;
}

QString groupOf(const Channel &channel)
{
    return channel.group.value_or(QString());
}

}  // namespace

QString qualityLabel(ChannelQuality quality)
{
    switch (quality) {
    case ChannelQuality::uhd: return QStringLiteral("4K / UHD");
    case ChannelQuality::fhd: return QStringLiteral("FHD (1080p)");
    case ChannelQuality::hd: return QStringLiteral("HD (720p)");
    case ChannelQuality::sd: return QStringLiteral("SD");
    case ChannelQuality::unknown: break;
    }
    return QStringLiteral("Unlabeled");
}

bool isCruftChannel(const Channel &channel)
{
    return isCruftName(channel.name);
}

bool isCruftName(const QString &name)
{
    return name.trimmed().size() < 3 || cruftRe().match(asciiUpper(name)).hasMatch();
}

ChannelQuality detectQuality(const Channel &channel)
{
    return detectQualityOfName(channel.name);
}

ChannelQuality detectQualityOfName(const QString &name)
{
    const QString upper = asciiUpper(name);
    for (const QualityPattern &p : qualityPatterns()) {
        if (p.re.match(upper).hasMatch())
            return p.quality;
    }
    return ChannelQuality::unknown;
}

bool isAdultGroup(const QString &group)
{
    return detectCategoryForGroup(group) == QLatin1String("adult");
}

bool isAdultChannel(const Channel &channel)
{
    return isAdultGroup(groupOf(channel));
}

namespace {

// Hiding adult groups outranks picking them. If "adult" was the sole category, the set comes out
// empty, which previewCount takes as no category limit.
QSet<QString> chosenCategories(const LineupChoices &choices)
{
    QSet<QString> categories = choices.categories;
    if (choices.hideAdult)
        categories.remove(QStringLiteral("adult"));
    return categories;
}

bool anyChosen(const QStringList &codes, const QSet<QString> &chosen)
{
    return std::any_of(codes.begin(), codes.end(), [&](const QString &code) { return chosen.contains(code); });
}

}  // namespace

LineupTraits::LineupTraits(LineUp channels)
    : m_channels(std::move(channels))
{
    m_rows.resize(size_t(m_channels.size()));
    for (qsizetype i = 0; i < m_channels.size(); ++i) {
        const QString name = m_channels.name(i);
        // The enumerators 0 to 4 fit the low three bits and kCruft takes the fourth, so a cruft hd
        // channel is stored as 2 | 8 = 10. A new quality must stay at 7 or below.
        m_rows[size_t(i)] = quint8(quint8(detectQualityOfName(name)) | (isCruftName(name) ? kCruft : 0));
    }
    m_groups.reserve(size_t(m_channels.groupCount()) + 1);
    // Runs one step past the last group, so m_groups is never empty and groupOf can fall back to
    // its last entry.
    for (qsizetype g = 0; g <= m_channels.groupCount(); ++g) {
        const QString &group = m_channels.groupText(g);  // past the end: the empty text
        m_groups.push_back({detectCategoryForGroup(group), detectLanguagesForGroup(group), isAdultGroup(group)});
    }
}

const LineupTraits::Group &LineupTraits::groupOf(qsizetype i) const
{
    const qsizetype group = m_channels.groupIndex(i);
    return m_groups[group >= 0 ? size_t(group) : m_groups.size() - 1];
}

int previewCount(const LineupTraits &channels, const LineupChoices &choices)
{
    const QSet<QString> categories = chosenCategories(choices);
    int count = 0;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        if (choices.hideCruft && channels.isCruft(i))
            continue;
        // An empty set means no limit. Otherwise one shared code is enough, and a channel whose
        // group yielded no codes drops out.
        if (!choices.languages.isEmpty() && !anyChosen(channels.languages(i), choices.languages))
            continue;
        if (!categories.isEmpty() && !categories.contains(channels.category(i)))
            continue;
        // Still needed after the category test, which lets adult channels through when no category
        // is chosen.
        if (choices.hideAdult && channels.isAdult(i))
            continue;
        if (!choices.qualities.isEmpty() && !choices.qualities.contains(channels.quality(i)))
            continue;
        ++count;
    }
    return count;
}

// Languages and categories are saved as sets, while the cruft, adult and quality choices are
// resolved here into channel ids. Channels sharing an id stand or fall together: one hidden row
// puts the id in the set.
ChannelPrefs lineupPrefs(const LineupTraits &channels, const LineupChoices &choices)
{
    QSet<QString> hidden;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        if ((choices.hideCruft && channels.isCruft(i)) || (choices.hideAdult && channels.isAdult(i))
            || (!choices.qualities.isEmpty() && !choices.qualities.contains(channels.quality(i))))
            hidden.insert(channels.channels().id(i));
    }
    ChannelPrefs prefs;
    prefs.languages = choices.languages;
    prefs.categories = chosenCategories(choices);
    prefs.hiddenChannels = std::move(hidden);
    prefs.setupCompleted = true;
    return prefs;
}

QList<Channel> refineCandidates(const LineupTraits &channels)
{
    QList<Channel> out;
    for (qsizetype i = 0; i < channels.size() && out.size() < kMaxRefineCandidates; ++i) {
        if (!channels.isCruft(i))
            out << channels.channels().at(i);
    }
    return out;
}

QList<Pick> bestPicks(QList<Pick> scored)
{
    scored.removeIf([](const Pick &p) { return p.second < kMinSimilarity; });
    // Stable, so equal scores keep their incoming order: 0.5, 0.3, 0.5 becomes the first 0.5, the
    // second 0.5, then 0.3.
    std::stable_sort(scored.begin(), scored.end(), [](const Pick &a, const Pick &b) { return a.second > b.second; });
    if (scored.size() > kMaxPicks)
        scored.resize(kMaxPicks);
    return scored;
}

}  // namespace velmora
