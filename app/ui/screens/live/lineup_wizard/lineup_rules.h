#pragma once

// The line-up wizard's rules as plain functions: noise rows, quality from the name, adult groups, the
// live count of what stays visible, the preferences that applying saves, and the refine step's ranking.

#include "data/channel.h"
#include "data/live/channel_prefs.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

namespace velmora {

enum class ChannelQuality { uhd, fhd, hd, sd, unknown };

inline constexpr ChannelQuality kAllQualities[] = {ChannelQuality::uhd, ChannelQuality::fhd, ChannelQuality::hd,
                                                   ChannelQuality::sd, ChannelQuality::unknown};

[[nodiscard]] QString qualityLabel(ChannelQuality quality);

// Separator rows, banners, test and placeholder channels, and names shorter than 3 characters.
[[nodiscard]] bool isCruftChannel(const Channel &channel);
[[nodiscard]] ChannelQuality detectQuality(const Channel &channel);
[[nodiscard]] bool isAdultChannel(const Channel &channel);

// What the first four steps chose.
struct LineupChoices
{
    bool hideCruft = true;
    bool hideAdult = true;
    QSet<QString> categories;
    QSet<QString> languages;
    QSet<ChannelQuality> qualities;
};

// The wizard's own estimate of the channels left visible. Unlike the live home's filter it has no
// language shortcut, so with both languages and categories chosen the home may show more.
[[nodiscard]] int previewCount(const QList<Channel> &channels, const LineupChoices &choices);

// The record applying saves: the choices, no hidden groups, the hidden channels by id, set up.
[[nodiscard]] ChannelPrefs lineupPrefs(const QList<Channel> &channels, const LineupChoices &choices);

// The names the refine step scores: the first kMaxRefineCandidates channels that are not cruft.
inline constexpr int kMaxRefineCandidates = 800;
[[nodiscard]] QList<Channel> refineCandidates(const QList<Channel> &channels);

inline constexpr double kMinSimilarity = 0.3;
inline constexpr int kMaxPicks = 30;
using Pick = QPair<QString, double>;  // channel id, score
// Pairs of at least kMinSimilarity, best first, at most kMaxPicks.
[[nodiscard]] QList<Pick> bestPicks(QList<Pick> scored);

}  // namespace velmora
