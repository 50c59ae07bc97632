/*
 * Places three chapters on each episode that the fake server already holds, so the episodes must
 * be added first.
 */
#include "demo_chapters.h"

#include <cmath>

namespace velmora::demo {

void addDemoEpisodeChapters(test::FakeEmbyServer &emby, double clipSeconds)
{
    // A share of the clip becomes whole ticks: with 60 seconds, 0.25 gives 15 seconds.
    const auto ticks = [clipSeconds](double share) {
        return qint64(std::llround(clipSeconds * share * double(test::FakeEmbyServer::kTicksPerSecond)));
    };
    for (const QString &episode : emby.itemIdsOfType(QStringLiteral("Episode")))
        emby.setChapters(episode, {{QStringLiteral("Intro"), 0},
                                   {QStringLiteral("Episode"), ticks(0.25)},
                                   {QStringLiteral("End Credits"), ticks(7.0 / 12.0)}});
}

}  // namespace velmora::demo
