/*
 * Keeps the four slots of a multi-view selection and works out which one the next pick fills, and
 * separately derives the filter entries and the filtered line-up. The slot list holds exactly four
 * strings from construction on, with "" for an empty slot, and the current index stays within it.
 * The filter functions keep no state between calls; they judge each group once per call and reuse
 * the verdict for its other channels.
 */
#include "ui/screens/player/quad/quad_picks.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// Whether a channel's group speaks the language; asked once per group, as line-ups repeat few groups.
class LanguageTest
{
public:
    explicit LanguageTest(QString language)
        : m_language(std::move(language))
    {
    }
    // An empty language passes every group without running detection.
    bool operator()(const QString &group)
    {
        if (m_language.isEmpty())
            return true;
        auto found = m_byGroup.constFind(group);
        if (found == m_byGroup.cend())
            found = m_byGroup.insert(group, detectLanguagesForGroup(group).contains(m_language));
        return *found;
    }

private:
    QString m_language;
    // Verdicts hold for m_language only, which is set once at construction.
    QHash<QString, bool> m_byGroup;
};

}  // namespace

QuadPicks::QuadPicks(const QStringList &ids)
    : m_ids(ids.mid(0, kQuadSlots))
{
    while (m_ids.size() < kQuadSlots)
        m_ids.append(QString());
    // firstEmpty() gives -1 when all four are filled, which max() turns into slot 0. Ids "a", "",
    // "c" become "a", "", "c", "" with slot 1 current.
    m_current = std::max(0, firstEmpty());
}

// An empty id would match the first empty slot, so pick() does not look one up.
int QuadPicks::slotOf(const QString &id) const
{
    return int(m_ids.indexOf(id));
}

int QuadPicks::chosenCount() const
{
    return int(std::count_if(m_ids.cbegin(), m_ids.cend(), [](const QString &id) { return !id.isEmpty(); }));
}

int QuadPicks::firstEmpty() const
{
    return int(m_ids.indexOf(QString()));
}

// With "a", "", "", "" and slot 1 current, picking "b" fills slot 1 and moves on to slot 2. With
// "a", "b", "c", "d" and slot 3 current, picking "e" replaces "d" and wraps to slot 0. An empty id
// empties the current slot.
void QuadPicks::pick(const QString &id)
{
    if (const int placed = id.isEmpty() ? -1 : slotOf(id); placed >= 0) {
        m_current = placed;
        return;
    }
    m_ids[m_current] = id;
    const int empty = firstEmpty();
    m_current = empty >= 0 ? empty : (m_current + 1) % kQuadSlots;
}

void QuadPicks::removeAt(int slot)
{
    if (slot < 0 || slot >= kQuadSlots)
        return;
    // The other slots keep their places, and the emptied one becomes current so that the next pick
    // refills it.
    m_ids[slot] = QString();
    m_current = slot;
}

void QuadPicks::clear()
{
    // Empties the strings but keeps the four entries, since pick() writes by index.
    for (QString &id : m_ids)
        id.clear();
    m_current = 0;
}

void QuadPicks::setCurrent(int slot)
{
    if (slot >= 0 && slot < kQuadSlots)
        m_current = slot;
}

QList<LanguageCount> quadLanguageCounts(const LineUp &channels)
{
    QList<LanguageCount> counts = summarizeLanguages(channels);
    counts.removeIf([](const LanguageCount &entry) { return entry.lang.code == QLatin1String("other"); });
    return counts;
}

QStringList quadGroups(const LineUp &channels, const QString &language)
{
    LanguageTest speaks(language);
    // Each of the line-up's groups is judged once, in the order first met.
    std::vector<char> judged(size_t(channels.groupCount()), 0);
    // A second check besides judged: groups with different indexes can trim to the same text, as
    // "News" and "News " do, and must give one entry.
    QSet<QString> seen;
    QStringList groups;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const qsizetype at = channels.groupIndex(i);
        if (at < 0 || judged[size_t(at)])
            continue;
        judged[size_t(at)] = 1;
        const QString &text = channels.groupText(at);
        if (!speaks(text))
            continue;
        const QString group = text.trimmed();
        if (group.isEmpty() || seen.contains(group))
            continue;
        seen.insert(group);
        groups.append(group);
    }
    // Names that differ only in case are separate entries; the stable sort leaves them in the
    // order first met.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return groups;
}

LineUp quadLanguageAndGroup(const LineUp &channels, const QString &language, const QString &group)
{
    if (language.isEmpty() && group.isEmpty())
        return channels;
    LanguageTest speaks(language);
    // Judged once per group; the last slot is for channels without one.
    std::vector<signed char> passes(size_t(channels.groupCount()) + 1, -1);
    return channels.filtered([&](qsizetype i) {
        const qsizetype at = channels.groupIndex(i);
        // A reference, so the verdict below is written back into the table: -1 is not judged yet,
        // 0 drops and 1 keeps. With three groups the table has four places, and a channel without
        // a group uses passes[3].
        signed char &pass = passes[at >= 0 ? size_t(at) : passes.size() - 1];
        if (pass < 0) {
            const QString &text = channels.group(i);
            pass = speaks(text) && (group.isEmpty() || text.trimmed() == group) ? 1 : 0;
        }
        return pass != 0;
    });
}

}  // namespace velmora
