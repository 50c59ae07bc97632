#pragma once

// Which channels the guide lists: the channels with guide data, narrowed by the filter chips, the group
// picker and the search text.

#include "data/channel.h"
#include "data/line_up.h"
#include "data/guide/epg_index.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QStringMatcher>

#include <optional>

namespace velmora::guide {

enum class EpgFilterKind { all, favorites, recent, group };

// The channels, in list order, whose guide channel id is a key of the index.
[[nodiscard]] QList<Channel> guideChannels(const LineUp &channels, const EpgIndex &index);

// The guide channels that the filter keeps: favourites in guide order, recents in recents order.
[[nodiscard]] QList<Channel> filterChannels(const QList<Channel> &guideChannels, EpgFilterKind filter,
                                            const std::optional<QString> &group, const QStringList &favorites,
                                            const QStringList &recents);

// The trimmed, non-empty groups, each once, sorted by their lower-cased names.
[[nodiscard]] QStringList groups(const QList<Channel> &channels);

// The guide channels of one line-up and one guide, and their groups: derived once, and again only when the
// line-up or the guide is another value (by identity), so a key press in the search field costs only the
// search.
class GuideLineUp
{
public:
    void update(const LineUp &channels, const EpgIndex &index);

    [[nodiscard]] const QList<Channel> &channels() const { return m_guideChannels; }
    [[nodiscard]] const QStringList &groups() const { return m_groups; }

private:
    bool m_derived = false;
    // Held, so no other line-up can take its place in memory and pass for it.
    LineUp m_lineUp;
    EpgIndex m_index;
    QList<Channel> m_guideChannels;
    QStringList m_groups;
};

// The channel name, its group, or the title of what is on now or next contains the trimmed query
// (case-insensitive); an empty query matches every channel.
[[nodiscard]] bool matchesSearch(const Channel &channel, const EpgIndex &index, const QString &query,
                                 const QDateTime &now);

// matchesSearch with the query prepared once for a whole key press over many channels.
class GuideSearch
{
public:
    GuideSearch(const QString &query, const EpgIndex &index, const QDateTime &now);
    [[nodiscard]] bool matches(const Channel &channel) const;

private:
    QString m_key;
    QStringMatcher m_matcher;
    EpgIndex::ChannelMap m_byChannel;
    qint64 m_nowMs = 0;
};

}  // namespace velmora::guide
