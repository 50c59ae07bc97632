#include "data/downloads/player_downloads.h"

#include "data/downloads/downloads_notifier.h"
#include "data/player/item_kind.h"
#include "data/recordings/recordings_notifier.h"

namespace velmora {

QCoro::Task<std::optional<QString>> DownloadsForPlayer::localPath(QString itemId)
{
    if (!m_container)
        co_return std::nullopt;
    // A saved programme is a file on disk like a download: it takes no connection of its source.
    if (const std::optional<QString> recording = recordingIdOf(itemId)) {
        const Recordings recordings = co_await m_container->readAsync(recordingsProvider);
        co_return completedRecordingPath(recordings, *recording);
    }
    // The list may still load: its answer, not the loading state's "nothing", decides.
    co_await m_container->readAsync(downloadsProvider);
    if (!m_container)
        co_return std::nullopt;
    co_return m_container->read(localDownloadPathProvider(itemId));
}

QCoro::Task<> DownloadsForPlayer::enqueueAutomatic(Channel episode)
{
    if (!m_container)
        co_return;
    const std::shared_ptr<DownloadsNotifier> downloads = m_container->notifier(downloadsProvider);
    // Named: GCC 12 mis-builds braced temporaries inside a co_await.
    const DownloadRequest request{.id = episode.id,
                                  .title = episode.name,
                                  .url = episode.url,
                                  .ext = downloadExtensionFor(episode.url),
                                  .poster = episode.logo,
                                  .autoDownloaded = true};
    co_await downloads->enqueue(request);
}

QCoro::Task<> DownloadsForPlayer::deleteFinishedAutomatic(QString itemId)
{
    if (!m_container)
        co_return;
    const std::shared_ptr<DownloadsNotifier> downloads = m_container->notifier(downloadsProvider);
    co_await m_container->readAsync(downloadsProvider);
    const std::optional<Download> found = downloads->get(itemId);
    // Downloads the user made stay.
    if (found && found->autoDownloaded && found->status == DownloadStatus::completed)
        co_await downloads->remove(itemId);
}

QCoro::Task<> DownloadsForPlayer::markUnplayable(QString itemId, QString why)
{
    if (!m_container || recordingIdOf(itemId))
        co_return;
    co_await m_container->notifier(downloadsProvider)->markUnplayable(std::move(itemId), std::move(why));
}

}  // namespace velmora
