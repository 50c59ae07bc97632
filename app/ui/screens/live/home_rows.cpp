/*
 * Picks the cards of the home's three rows and words its banner and guide tip. deriveHomeRows
 * looks ids from positions, favourites and recents up in the id map, drops those that aren't in
 * the line-up and stops each row at kHomeRowLimit. The current time is passed in, so one call
 * judges every programme against the same moment.
 */
#include "ui/screens/live/home_rows.h"

#include "data/live/channel_prefs.h"

#include <algorithm>

namespace velmora {

double programmeProgress(const EpgProgramme &programme, const QDateTime &now)
{
    const qint64 length = programme.start.secsTo(programme.stop);
    // Guards the division against a programme that has no length or stops before it starts.
    // Otherwise 900 seconds into 3600 gives 0.25, and times outside the programme are clamped to 0
    // or 1.
    if (length < 1)
        return 0.0;
    return std::clamp(double(programme.start.secsTo(now)) / double(length), 0.0, 1.0);
}

HomeRowsData deriveHomeRows(const LineUpIds &byId, const QStringList &favourites,
                            const QStringList &recents, const PlaybackPositions &positions, const EpgIndex &guide,
                            const QDateTime &now)
{
    HomeRowsData rows;

    QList<std::pair<Channel, const PlaybackPosition *>> resumable;
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        const PlaybackPosition &p = it.value();
        // Leaves out what has barely begun or is nearly over. With a duration of 3600, position
        // 3539 is kept and 3540 is dropped; a duration of 0 skips the end test.
        if (p.positionSeconds < 30 || (p.durationSeconds != 0 && p.positionSeconds >= p.durationSeconds - 60))
            continue;
        if (std::optional<Channel> channel = byId.find(it.key()))
            resumable.append({std::move(*channel), &p});
    }
    // Sorting newest first has to come before the limit is applied, or the row could miss the
    // latest ones. Equal times keep the order of the positions.
    std::stable_sort(resumable.begin(), resumable.end(),
                     [](const auto &a, const auto &b) { return a.second->updatedAtMs > b.second->updatedAtMs; });
    for (const auto &[channel, position] : resumable) {
        if (rows.resume.size() == kHomeRowLimit)
            break;
        rows.resume.append({channel, position->title.isEmpty() ? QStringLiteral("Resume") : position->title, false,
                            position->fraction()});
    }

    for (const QString &id : favourites) {
        // The limit counts cards, not ids: a favourite with no programme on now takes up no place.
        if (rows.onNow.size() == kHomeRowLimit)
            break;
        const std::optional<Channel> channel = byId.find(id);
        if (!channel)
            continue;
        const std::optional<EpgProgramme> programme = guide.nowFor(channel->epgChannelId, now);
        if (programme)
            rows.onNow.append({*channel, programme->title, true, programmeProgress(*programme, now)});
    }

    for (const QString &id : recents) {
        if (rows.recent.size() == kHomeRowLimit)
            break;
        if (const std::optional<Channel> channel = byId.find(id))
            rows.recent.append({*channel, channel->group.value_or(QString()), false, std::nullopt});
    }
    return rows;
}

HomeBanner chooseBanner(const ChannelPrefs &prefs, qsizetype allChannels, qsizetype hiddenCount)
{
    // The setup banner wins over the filters bar, and one filter of any kind is enough to suppress
    // it.
    if (!prefs.setupCompleted && allChannels >= kSetupBannerMinChannels && !prefs.hasAnyFilter())
        return HomeBanner::setup;
    return hiddenCount >= 1 ? HomeBanner::filters : HomeBanner::none;
}

QString setupBannerText(qsizetype allChannels)
{
    return QString::number(allChannels)
        + QStringLiteral(" channels — that's a lot. Pick the languages and types you watch to clean things up.");
}

QString filtersBarText(qsizetype hiddenCount)
{
    return QStringLiteral("Filters active — hiding ") + QString::number(hiddenCount) + QStringLiteral(" channels");
}

QString buildNowNextTip(const std::optional<EpgProgramme> &now, const std::optional<EpgProgramme> &next)
{
    QStringList lines;
    const auto times = [](const EpgProgramme &p) { return timeRangeText(p.start, p.stop); };
    if (now) {
        lines << QStringLiteral("NOW · ") + now->title << times(*now);
    }
    if (next) {
        // The blank line appears only between two programmes, so a lone "NEXT" starts at the top.
        if (now)
            lines << QString();
        lines << QStringLiteral("NEXT · ") + next->title << times(*next);
    }
    return lines.isEmpty() ? QStringLiteral("No guide data") : lines.join(u'\n');
}

}  // namespace velmora
