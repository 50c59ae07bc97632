#pragma once

// The three rows of cards over the live home's channel list, the banner above it, and the guide texts of
// a channel row. Plain functions of the derived state.

#include "data/channel.h"
#include "data/guide/epg_index.h"
#include "data/line_up_ids.h"
#include "data/live/channel_prefs.h"
#include "data/playback/playback_notifier.h"
#include "ui/widgets/clock_text.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

inline constexpr int kHomeRowLimit = 12;
inline constexpr int kSetupBannerMinChannels = 500;

struct HomeCard
{
    Channel channel;
    QString subtitle;                // may be empty
    bool accentSubtitle = false;     // the programme on now
    std::optional<double> progress;  // the bar, 0..1, when the card has one
};

struct HomeRowsData
{
    QList<HomeCard> resume;
    QList<HomeCard> onNow;
    QList<HomeCard> recent;

    [[nodiscard]] bool isEmpty() const { return resume.isEmpty() && onNow.isEmpty() && recent.isEmpty(); }
};

// Elapsed whole seconds over the length in whole seconds, 0..1; 0 for a programme under a second long.
[[nodiscard]] double programmeProgress(const EpgProgramme &programme, const QDateTime &now);

[[nodiscard]] HomeRowsData deriveHomeRows(const LineUpIds &byId, const QStringList &favourites,
                                          const QStringList &recents, const PlaybackPositions &positions,
                                          const EpgIndex &guide, const QDateTime &now);

enum class HomeBanner { none, setup, filters };

[[nodiscard]] HomeBanner chooseBanner(const ChannelPrefs &prefs, qsizetype allChannels, qsizetype hiddenCount);
[[nodiscard]] QString setupBannerText(qsizetype allChannels);
[[nodiscard]] QString filtersBarText(qsizetype hiddenCount);

// The row's tooltip: the NOW and NEXT programmes with their times, or "No guide data".
[[nodiscard]] QString buildNowNextTip(const std::optional<EpgProgramme> &now, const std::optional<EpgProgramme> &next);

}  // namespace velmora
