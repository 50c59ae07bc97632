#pragma once

// The line-up wizard's rules as plain functions: noise rows, quality from the name, adult groups, the
// live count of what stays visible, the preferences that applying saves, and the refine step's ranking.

#include "data/channel.h"
#include "data/line_up.h"
#include "data/live/channel_prefs.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace velmora {

enum class ChannelQuality { uhd, fhd, hd, sd, unknown };

inline constexpr ChannelQuality kAllQualities[] = {ChannelQuality::uhd, ChannelQuality::fhd, ChannelQuality::hd,
                                                   ChannelQuality::sd, ChannelQuality::unknown};

[[nodiscard]] QString qualityLabel(ChannelQuality quality);

// Separator rows, banners, test and placeholder channels, and names shorter than 3 characters.
[[nodiscard]] bool isCruftChannel(const Channel &channel);
[[nodiscard]] ChannelQuality detectQuality(const Channel &channel);
[[nodiscard]] bool isAdultChannel(const Channel &channel);
// The same on the name or group alone.
[[nodiscard]] bool isCruftName(const QString &name);
[[nodiscard]] ChannelQuality detectQualityOfName(const QString &name);
[[nodiscard]] bool isAdultGroup(const QString &group);

// What the first four steps chose.
struct LineupChoices
{
    bool hideCruft = true;
    bool hideAdult = true;
    QSet<QString> categories;
    QSet<QString> languages;
    QSet<ChannelQuality> qualities;
};

// What the rules say of each channel of a line-up, judged once when the wizard opens: a byte per
// channel (cruft, quality), and per group its category, languages and adult flag.
class LineupTraits
{
public:
    explicit LineupTraits(LineUp channels);

    [[nodiscard]] const LineUp &channels() const { return m_channels; }
    [[nodiscard]] qsizetype size() const { return m_channels.size(); }
    [[nodiscard]] bool isCruft(qsizetype i) const { return (m_rows[size_t(i)] & kCruft) != 0; }
    [[nodiscard]] ChannelQuality quality(qsizetype i) const { return ChannelQuality(m_rows[size_t(i)] & kQuality); }
    [[nodiscard]] bool isAdult(qsizetype i) const { return groupOf(i).adult; }
    [[nodiscard]] const QString &category(qsizetype i) const { return groupOf(i).category; }
    [[nodiscard]] const QStringList &languages(qsizetype i) const { return groupOf(i).languages; }

private:
    static constexpr quint8 kQuality = 0x7;
    static constexpr quint8 kCruft = 0x8;
    struct Group
    {
        QString category;
        QStringList languages;
        bool adult = false;
    };
    // The last entry is for channels without a group.
    [[nodiscard]] const Group &groupOf(qsizetype i) const;

    LineUp m_channels;
    std::vector<quint8> m_rows;
    std::vector<Group> m_groups;
};

// The wizard's own estimate of the channels left visible. Unlike the live home's filter it has no
// language shortcut, so with both languages and categories chosen the home may show more.
[[nodiscard]] int previewCount(const LineupTraits &channels, const LineupChoices &choices);

// The record applying saves: the choices, no hidden groups, the hidden channels by id, set up.
[[nodiscard]] ChannelPrefs lineupPrefs(const LineupTraits &channels, const LineupChoices &choices);

// The names the refine step scores: the first kMaxRefineCandidates channels that are not cruft.
inline constexpr int kMaxRefineCandidates = 800;
[[nodiscard]] QList<Channel> refineCandidates(const LineupTraits &channels);

inline constexpr double kMinSimilarity = 0.3;
inline constexpr int kMaxPicks = 30;
using Pick = QPair<QString, double>;  // channel id, score
// Pairs of at least kMinSimilarity, best first, at most kMaxPicks.
[[nodiscard]] QList<Pick> bestPicks(QList<Pick> scored);

}  // namespace velmora
