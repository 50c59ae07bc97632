/*
 * Seeds scrobble records straight into the fake account server, working from six days ago up to
 * today. Titles, times and positions follow from the day number and the given time, so the same
 * input gives the same history.
 */
#include "demo_history.h"

#include <QJsonObject>

#include <array>

namespace velmora::demo {

namespace {

struct Watched
{
    const char *title;
    const char *channelId;
    qint64 durationMs;
};

const std::array<Watched, 6> kWatched{{
    {"Arrival at Dawn", "demo-emby:vod:m1", 5'820'000},
    {"Harbour Lights · S1E2 · The Storm", "demo-emby:episode:e2", 2'640'000},
    {"The Copper Key", "demo-emby:vod:m2", 6'300'000},
    {"Midnight Orchard", "demo-emby:vod:m4", 4'980'000},
    {"Quiet Engines", "demo-emby:vod:m5", 5'400'000},
    {"Salt and Stone", "demo-emby:vod:m6", 7'020'000},
}};

// Converted to UTC first, since the Z is appended as plain text.
QString stamp(const QDateTime &at)
{
    return at.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char('Z');
}

}  // namespace

void seedDemoHistory(test::FakeAccountServer &server, const QString &userId, const QDateTime &now)
{
    for (int day = 6; day >= 0; --day) {
        // Evenings, one or two titles a day; today's began an hour ago.
        const int titles = day % 3 == 0 ? 2 : 1;
        for (int n = 0; n < titles; ++n) {
            // A day's second title lies three entries further on in a list of six, so it always
            // differs from the first.
            const Watched &watched = kWatched[size_t((day + n * 3) % kWatched.size())];
            const QDateTime start = day == 0 ? now.addSecs(-3600 * (n + 1)) : now.addDays(-day).addSecs(-3600 * (2 + n));
            // Between 40 and 94 percent is watched: six days ago, the first title gets 94 percent
            // of 5,820,000 ms, which is 5,470,800 ms.
            const qint64 watchedMs = watched.durationMs * (40 + 9 * ((day + n) % 7)) / 100;
            const auto event = [&](const char *action, qint64 positionMs, qint64 afterMs) {
                server.seed(QStringLiteral("scrobbles"),
                            {{"user", userId},
                             {"channelId", QString::fromLatin1(watched.channelId)},
                             {"title", QString::fromUtf8(watched.title)},
                             {"action", QString::fromLatin1(action)},
                             {"positionMs", positionMs},
                             {"durationMs", watched.durationMs},
                             {"profile", QStringLiteral("default")},
                             {"created", stamp(start.addMSecs(afterMs))}});
            };
            event("start", 0, 0);
            event("heartbeat", watchedMs / 2, watchedMs / 2);
            if (day % 2 == 1)
                event("pause", watchedMs * 3 / 4, watchedMs * 3 / 4);
            // The stop comes a minute after the watched time; today's sessions still end before
            // now.
            event("stop", watchedMs, watchedMs + 60'000);
        }
    }
}

}  // namespace velmora::demo
