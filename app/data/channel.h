#pragma once

#include <QString>

#include <optional>

namespace velmora {

// Anything the player can play: a live channel, a catch-up programme, a film or an episode. Held in memory
// only. Ids: "<source>:<stream id>" (Xtream live), "<source>:<position>" (M3U), "<live id>:ts:<start ms>"
// (catch-up), "<source>:vod:<id>" (film), "<source>:episode:<id>" (episode), "<source>:extra:<id>" (a
// film's trailer or extra, played as live).
struct Channel
{
    QString id;
    QString providerId;
    QString name;
    QString url;
    std::optional<QString> logo;
    std::optional<QString> group;
    std::optional<qint64> streamId;
    std::optional<QString> epgChannelId;
    bool catchup = false;
    int archiveDays = 0;
    std::optional<QString> seriesKey;
    // Where a film or episode starts when no position is saved here: the resume point its server reported.
    std::optional<qint64> startMs;

    // Films and episodes play as on-demand items; every other id, catch-up included, plays as live.
    [[nodiscard]] bool isFilmOrEpisode() const;
};

}  // namespace velmora
