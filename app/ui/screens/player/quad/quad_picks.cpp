#include "ui/screens/player/quad/quad_picks.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace velmora {

namespace {

QString trimmedGroup(const Channel &channel)
{
    return channel.group.value_or(QString()).trimmed();
}

// Whether a channel's group speaks the language; asked once per group, as line-ups repeat few groups.
class LanguageTest
{
public:
    explicit LanguageTest(QString language)
        : m_language(std::move(language))
    {
    }
    bool operator()(const Channel &channel)
    {
        if (m_language.isEmpty())
            return true;
        const QString group = channel.group.value_or(QString());
        auto found = m_byGroup.constFind(group);
        if (found == m_byGroup.cend())
            found = m_byGroup.insert(group, detectLanguagesForGroup(group).contains(m_language));
        return *found;
    }

private:
    QString m_language;
    QHash<QString, bool> m_byGroup;
};

}  // namespace

QuadPicks::QuadPicks(const QStringList &ids)
    : m_ids(ids.mid(0, kQuadSlots))
{
    while (m_ids.size() < kQuadSlots)
        m_ids.append(QString());
    m_current = std::max(0, firstEmpty());
}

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
    m_ids[slot] = QString();
    m_current = slot;
}

void QuadPicks::clear()
{
    for (QString &id : m_ids)
        id.clear();
    m_current = 0;
}

void QuadPicks::setCurrent(int slot)
{
    if (slot >= 0 && slot < kQuadSlots)
        m_current = slot;
}

QList<LanguageCount> quadLanguageCounts(const QList<Channel> &channels)
{
    QList<LanguageCount> counts = summarizeLanguages(channels);
    counts.removeIf([](const LanguageCount &entry) { return entry.lang.code == QLatin1String("other"); });
    return counts;
}

QStringList quadGroups(const QList<Channel> &channels, const QString &language)
{
    LanguageTest speaks(language);
    QSet<QString> seen;
    QStringList groups;
    for (const Channel &channel : channels) {
        if (!speaks(channel))
            continue;
        const QString group = trimmedGroup(channel);
        if (group.isEmpty() || seen.contains(group))
            continue;
        seen.insert(group);
        groups.append(group);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return groups;
}

QList<Channel> quadLanguageAndGroup(const QList<Channel> &channels, const QString &language, const QString &group)
{
    if (language.isEmpty() && group.isEmpty())
        return channels;
    LanguageTest speaks(language);
    QList<Channel> kept;
    for (const Channel &channel : channels)
        if (speaks(channel) && (group.isEmpty() || trimmedGroup(channel) == group))
            kept.append(channel);
    return kept;
}

}  // namespace velmora
