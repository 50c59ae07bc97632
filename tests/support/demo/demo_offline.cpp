/*
 * Fills the downloads and recordings lists by starting transfers from the demo panel, two for each
 * list. Each half first reads its stored list and does nothing when that has an entry, so a filled
 * list gains no duplicates. Downloads are enqueued together and then waited for, while recordings
 * run one at a time; both waits poll the provider's state in waitForEnd. The container is held by
 * reference across the suspensions, so it has to outlive the returned task.
 */
#include "demo_offline.h"

#include "demo_lineup.h"
#include "demo_panel.h"

#include "data/downloads/downloads_notifier.h"
#include "data/recordings/recordings_notifier.h"

#include <QCoroTimer>

#include <algorithm>
#include <chrono>

namespace velmora::demo {

namespace {

using namespace std::chrono_literals;

// The kind "movie" with the rest "5002.ts" gives /movie/demo/demo-pass/5002.ts under the base URL.
QString panelPath(const QString &baseUrl, const char *kind, const QString &rest)
{
    return QStringLiteral("%1/%2/%3/%4/%5").arg(baseUrl, QLatin1String(kind), QString(kDemoUser), QString(kDemoPassword), rest);
}

// Until every record has its end stored: a transfer is over before its end is written.
template<typename Provider, typename Running>
QCoro::Task<> waitForEnd(ProviderContainer &container, const Provider &provider, Running running)
{
    // A state with no value yet counts as unfinished, an empty list as finished.
    const auto unfinished = [&] {
        const auto state = container.read(provider);
        const auto *list = state.valueOrNull();
        return !list || std::any_of(list->begin(), list->end(), running);
    };
    // At most 400 rounds of 50 ms: a stuck transfer holds the seeding up for about 20 s, then it
    // goes on without an error.
    for (int i = 0; i < 400 && unfinished(); ++i)
        co_await QCoro::sleepFor(50ms);
}

QCoro::Task<> seedDownloads(ProviderContainer &container, QString baseUrl)
{
    if (!(co_await container.readAsync(downloadsProvider)).isEmpty())
        co_return;
    auto downloads = container.notifier(downloadsProvider);
    // Named: GCC 12 mis-builds braced temporaries inside a co_await.
    const DownloadRequest film{.id = QStringLiteral("demo-xtream:vod:5002"),
                               .title = QStringLiteral("Glass Meridian"),
                               .url = panelPath(baseUrl, "movie", QStringLiteral("5002.ts")),
                               .ext = QStringLiteral("ts"),
                               .poster = baseUrl + QStringLiteral("/logos/2.png")};
    co_await downloads->enqueue(film);
    // The panel knows no such file: the row shows its answer.
    const DownloadRequest missing{.id = QStringLiteral("demo-xtream:episode:700112"),
                                  .title = QStringLiteral("Harbor Street · S1 E2"),
                                  .url = panelPath(baseUrl, "series", QStringLiteral("700112")),
                                  .ext = QStringLiteral("ts"),
                                  .poster = baseUrl + QStringLiteral("/logos/9.png")};
    co_await downloads->enqueue(missing);
    // Queued counts as running too, since a download may still be waiting its turn when the first
    // poll looks.
    co_await waitForEnd(container, downloadsProvider, [](const Download &d) {
        return d.status == DownloadStatus::queued || d.status == DownloadStatus::downloading;
    });
}

QCoro::Task<> seedRecordings(ProviderContainer &container, QString baseUrl)
{
    if (!(co_await container.readAsync(recordingsProvider)).isEmpty())
        co_return;
    // The first channel with both an archive and a guide id; without one, no recording is made.
    const DemoChannel *channel = nullptr;
    for (const DemoChannel &c : smallLineup().channels) {
        if (c.archiveDays > 0 && !c.epgId.isEmpty()) {
            channel = &c;
            break;
        }
    }
    if (!channel)
        co_return;
    const QString channelId = QStringLiteral("demo-xtream:%1").arg(channel->streamId);
    const std::optional<QString> logo = baseUrl + QStringLiteral("/logos/%1.png").arg(channel->streamId);
    // Yesterday at 20:00 local time, so both programmes, 19:00 to 20:00 and 20:00 to 20:30, are
    // over whatever the hour of the run.
    const QDateTime start(QDate::currentDate().addDays(-1), QTime(20, 0));
    // The start as the timeshift path spells it; the first recording has "not-a-slot" in its
    // place, which is no time in this form.
    const QString slot = start.toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
    auto recordings = container.notifier(recordingsProvider);
    const auto running = [](const Recording &r) { return r.status == RecordingStatus::downloading; };
    // One after the other, so each end is stored before the next transfer reports.
    co_await recordings->startCatchupRecording(
        channelId, channel->name, logo, start.addSecs(-3600), start,
        panelPath(baseUrl, "timeshift", QStringLiteral("60/not-a-slot/%1.ts").arg(channel->streamId)),
        QStringLiteral("Morning Briefing"));
    co_await waitForEnd(container, recordingsProvider, running);
    // The 30 in the path is the length in minutes and has to agree with the 1800 s between start
    // and end.
    co_await recordings->startCatchupRecording(
        channelId, channel->name, logo, start, start.addSecs(1800),
        panelPath(baseUrl, "timeshift", QStringLiteral("30/%1/%2.ts").arg(slot).arg(channel->streamId)),
        QStringLiteral("Evening News"));
    co_await waitForEnd(container, recordingsProvider, running);
}

}  // namespace

QCoro::Task<> seedOffline(ProviderContainer &container, QString baseUrl)
{
    co_await seedDownloads(container, baseUrl);
    co_await seedRecordings(container, baseUrl);
}

}  // namespace velmora::demo
