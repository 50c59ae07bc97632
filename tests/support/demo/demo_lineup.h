#pragma once

// The demo server's channel line-up: one list shared by the panel, the playlist, the guide and the logos,
// so every answer speaks of the same channels.

#include <QList>
#include <QString>

namespace velmora::demo {

struct DemoCategory
{
    int id = 0;
    QString name;
};

struct DemoChannel
{
    int streamId = 0;
    QString name;
    int categoryId = 0;
    bool hasLogo = true;
    int archiveDays = 0;  // catch-up days; 0 means none
    QString epgId;        // empty when the guide has nothing for it
};

struct DemoLineup
{
    QList<DemoCategory> categories;
    QList<DemoChannel> channels;

    [[nodiscard]] const DemoChannel *channel(int streamId) const;
    [[nodiscard]] QString categoryName(int categoryId) const;
};

// About forty hand-written channels in eight groups: long names, channels without logos, a few with
// catch-up.
[[nodiscard]] const DemoLineup &smallLineup();
// 50,000 channels in 125 groups, for scrolling and loading at scale; the guide covers the first 500.
[[nodiscard]] const DemoLineup &largeLineup();

}  // namespace velmora::demo
