#include "demo_offline.h"

#include "demo_lineup.h"
#include "demo_panel.h"

#include "data/downloads/downloads_notifier.h"
#include "data/recordings/recordings_notifier.h"

#include <QCoroTimer>

#include <chrono>

namespace velmora::demo {

namespace {

using namespace std::chrono_literals;

QString panelPath(const QString &baseUrl, const char *kind, const QString &rest)
{
    return QStringLiteral("%1/%2/%3/%4/%5").arg(baseUrl, QLatin1String(kind), QString(kDemoUser), QString(kDemoPassword), rest);
}

template<typename Running>
QCoro::Task<> waitForEnd(Running running)
{
    for (int i = 0; i < 400 && running(); ++i)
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
    co_await waitForEnd([&] { return downloads->isRunning(film.id) || downloads->isRunning(missing.id); });
}

QCoro::Task<> seedRecordings(ProviderContainer &container, QString baseUrl)
{
    if (!(co_await container.readAsync(recordingsProvider)).isEmpty())
        co_return;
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
    const QDateTime start(QDate::currentDate().addDays(-1), QTime(20, 0));
    const QString slot = start.toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
    auto recordings = container.notifier(recordingsProvider);
    const Recording refused = co_await recordings->startCatchupRecording(
        channelId, channel->name, logo, start.addSecs(-3600), start,
        panelPath(baseUrl, "timeshift", QStringLiteral("60/not-a-slot/%1.ts").arg(channel->streamId)),
        QStringLiteral("Morning Briefing"));
    const Recording saved = co_await recordings->startCatchupRecording(
        channelId, channel->name, logo, start, start.addSecs(1800),
        panelPath(baseUrl, "timeshift", QStringLiteral("30/%1/%2.ts").arg(slot).arg(channel->streamId)),
        QStringLiteral("Evening News"));
    co_await waitForEnd([&] { return recordings->isRunning(saved.id) || recordings->isRunning(refused.id); });
}

}  // namespace

QCoro::Task<> seedOffline(ProviderContainer &container, QString baseUrl)
{
    co_await seedDownloads(container, baseUrl);
    co_await seedRecordings(container, baseUrl);
}

}  // namespace velmora::demo
