#pragma once

// Logos and posters: HTTP through HttpClient, bytes kept in a size-capped disk cache in the user's cache
// folder, decoding (scaled to the size asked for) on a thread of its own, decoded images kept in memory.
// Only what a view asks for is fetched: a request lives as long as its handle, and the last handle of an
// image going away cancels its download, so rows scrolled out of a long list cost nothing.
//
//   if (auto hit = loader->cached(url, size)) paint(*hit);
//   else m_request = loader->request(url, size, [this](const QImage &image) { ... });  // null: failed

#include "platform/state/instantiate.h"
#include "platform/net/cancel_token.h"
#include "platform/services.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QThreadPool>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace velmora {

class ImageDiskCache;
class ImageLoader;

struct ImageLoaderOptions
{
    qint64 diskCapBytes = 256LL * 1024 * 1024;
    qint64 memoryCapBytes = 96LL * 1024 * 1024;
    int maxDownloads = 6;   // at once; the rest wait their turn
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds receiveTimeout{30000};
};

// One caller's interest in one image; destroying it cancels.
class ImageRequest
{
public:
    ImageRequest(const ImageRequest &) = delete;
    ImageRequest &operator=(const ImageRequest &) = delete;
    ~ImageRequest();

private:
    friend class ImageLoader;
    ImageRequest(ImageLoader *loader, QString job, quint64 id);

    QPointer<ImageLoader> m_loader;
    QString m_job;
    quint64 m_id;
};

class ImageLoader : public QObject
{
    Q_OBJECT
public:
    // Called once with the image, or with a null image when it could not be had.
    using Receiver = std::function<void(const QImage &image)>;

    explicit ImageLoader(const QString &cacheFolder, ImageLoaderOptions options = {});
    ~ImageLoader() override;

    // An empty size keeps the image's own. A hit in memory (or a known failure) is delivered before this
    // returns; otherwise the receiver is called later unless the handle is gone by then.
    [[nodiscard]] std::unique_ptr<ImageRequest> request(const QUrl &url, QSize size, Receiver receiver);
    // The decoded image when it is in memory: for a synchronous hit while painting.
    [[nodiscard]] std::optional<QImage> cached(const QUrl &url, QSize size = {}) const;

    [[nodiscard]] QString cacheFolder() const;
    // Requests with a live handle, waiting or running (for tests and diagnostics).
    [[nodiscard]] int pendingCount() const { return int(m_jobs.size()); }

private:
    friend class ImageRequest;
    struct Job;

    void release(const QString &job, quint64 id);
    bool recentlyFailed(const QString &key);
    void pump();
    void schedulePump();
    QCoro::Task<> readFromDisk(std::shared_ptr<Job> job);
    QCoro::Task<> download(std::shared_ptr<Job> job);
    void deliver(const std::shared_ptr<Job> &job, const QImage &image);

    ImageLoaderOptions m_options;
    std::shared_ptr<ImageDiskCache> m_disk;
    QThreadPool m_decoders;
    mutable QCache<QString, QImage> m_memory;
    QCache<QString, qint64> m_failed;   // when each recent failure happened
    std::map<QString, std::shared_ptr<Job>> m_jobs;
    std::deque<std::shared_ptr<Job>> m_waiting;
    int m_downloading = 0;
    bool m_pumpScheduled = false;
    quint64 m_nextId = 1;
};

extern const Provider<std::shared_ptr<ImageLoader>> imageLoaderProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<ImageLoader>);

}  // namespace velmora
