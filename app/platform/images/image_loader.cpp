/*
 * Answers an image request from memory or the list of recent failures, joins a job already running
 * for the same image and size, or starts one. A new job tries the disk cache on a decoder thread,
 * then queues for a download slot, and ends in deliver, which calls its receivers. The maps, queue
 * and counters have no lock, so they belong to the loader's own thread; decoder threads get copies
 * and the shared disk cache. After an await, code must check that the loader still exists before
 * it touches a member.
 */
#include "platform/images/image_loader.h"

#include "platform/images/image_cache_key.h"
#include "platform/images/image_disk_cache.h"
#include "platform/net/http_client.h"

#include <QBuffer>
#include <QDateTime>
#include <QCoroFuture>
#include <QImageReader>
#include <QtConcurrent>

namespace velmora {

namespace {

// The size is part of the name, so one key at 100x150 and at 200x300 makes two jobs and two memory
// entries, while the disk holds one file for both.
QString jobName(const QString &key, QSize size)
{
    return key + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

// Runs on a decoder thread: QImage (unlike QPixmap) may be made there.
QImage decode(const QByteArray &bytes, QSize size)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize own = reader.size();
    // The result covers the asked size and is never enlarged: 2000x3000 asked at 200x200 decodes
    // to 200x300, while 1000x100 would scale to 2000x200 and is held at its own size.
    if (size.isValid() && !size.isEmpty() && own.isValid() && (own.width() > size.width() || own.height() > size.height()))
        reader.setScaledSize(own.scaled(size, Qt::KeepAspectRatioByExpanding).boundedTo(own));
    return reader.read();
}

constexpr qint64 kFailureMemoryMs = 60 * 1000;

// In KiB, the unit of the memory cap set in the constructor: 200x300 at 4 bytes a pixel costs 234.
// The minimum of 1 keeps tiny images from counting as free.
qsizetype costOf(const QImage &image)
{
    return std::max<qsizetype>(1, image.sizeInBytes() / 1024);
}

}  // namespace

struct ImageLoader::Job
{
    QString name;
    QString key;
    QUrl url;
    QSize size;
    CancelToken cancel;
    std::map<quint64, Receiver> receivers;
};

ImageRequest::ImageRequest(ImageLoader *loader, QString job, quint64 id)
    : m_loader(loader)
    , m_job(std::move(job))
    , m_id(id)
{
}

// The QPointer is null once the loader is gone, so a handle may outlive it.
ImageRequest::~ImageRequest()
{
    if (m_loader)
        m_loader->release(m_job, m_id);
}

ImageLoader::ImageLoader(const QString &cacheFolder, ImageLoaderOptions options)
    : m_options(options)
    , m_disk(std::make_shared<ImageDiskCache>(cacheFolder, options.diskCapBytes))
    , m_memory(std::max<qsizetype>(1, options.memoryCapBytes / 1024))
    , m_failed(4096)
{
    m_decoders.setMaxThreadCount(2);
}

// The tokens stop downloads but not work already in the pool, so this blocks until running and
// queued decodes have ended.
ImageLoader::~ImageLoader()
{
    for (const auto &entry : m_jobs)
        entry.second->cancel.cancel();
    m_decoders.waitForDone();
}

QString ImageLoader::cacheFolder() const
{
    return m_disk->folder();
}

// The size must match the one requested exactly, since it is part of the name. The lookup also
// marks the entry as recently used in the QCache.
std::optional<QImage> ImageLoader::cached(const QUrl &url, QSize size) const
{
    if (const QImage *image = m_memory.object(jobName(imageCacheKey(url), size)))
        return *image;
    return std::nullopt;
}

std::unique_ptr<ImageRequest> ImageLoader::request(const QUrl &url, QSize size, Receiver receiver)
{
    const QString key = imageCacheKey(url);
    const QString name = jobName(key, size);
    const quint64 id = m_nextId++;
    std::unique_ptr<ImageRequest> handle(new ImageRequest(this, name, id));
    // Here the receiver runs before the caller holds the handle; that handle belongs to no job, so
    // dropping it later cancels nothing.
    if (const QImage *image = m_memory.object(name)) {
        receiver(*image);
        return handle;
    }
    if (!url.isValid() || url.isEmpty() || recentlyFailed(key)) {
        receiver(QImage());
        return handle;
    }
    if (auto running = m_jobs.find(name); running != m_jobs.end()) {
        running->second->receivers.emplace(id, std::move(receiver));
        return handle;
    }
    auto job = std::make_shared<Job>();
    job->name = name;
    job->key = key;
    job->url = url;
    job->size = size;
    job->receivers.emplace(id, std::move(receiver));
    // Registered before the read starts, because release and deliver look the job up here.
    m_jobs.emplace(name, job);
    auto reading = readFromDisk(job);
    Q_UNUSED(reading);  // runs on by itself; it checks the loader and the job after every await
    return handle;
}

// A failed image is not asked for again for a while, so a list scrolling past a dead logo stays quiet.
bool ImageLoader::recentlyFailed(const QString &key)
{
    // Kept under the key, not the job name, so one failure covers all sizes. A failure at 100000
    // ms still counts at 159999 and is forgotten at 160000.
    const qint64 *when = m_failed.object(key);
    if (!when)
        return false;
    if (QDateTime::currentMSecsSinceEpoch() - *when < kFailureMemoryMs)
        return true;
    m_failed.remove(key);
    return false;
}

void ImageLoader::release(const QString &name, quint64 id)
{
    const auto found = m_jobs.find(name);
    if (found == m_jobs.end())
        return;
    const std::shared_ptr<Job> job = found->second;
    // A handle dropped after delivery may find a newer job of the same name; ids are not reused,
    // so this then removes nothing.
    job->receivers.erase(id);
    if (!job->receivers.empty())
        return;
    // The job may still sit in m_waiting; pump discards it there by its token.
    job->cancel.cancel();
    m_jobs.erase(found);
}

QCoro::Task<> ImageLoader::readFromDisk(std::shared_ptr<Job> job)
{
    const QPointer<ImageLoader> self(this);
    const std::shared_ptr<ImageDiskCache> disk = m_disk;
    const QString key = job->key;
    const QSize size = job->size;
    QFuture<QImage> reading = QtConcurrent::run(&m_decoders, [disk, key, size] { return decode(disk->read(key), size); });
    const QImage image = co_await reading;
    if (!self || job->cancel.isCancelled())
        co_return;
    // Null means not stored or not decodable; both go on to a download, which overwrites an
    // unreadable file if it succeeds.
    if (!image.isNull()) {
        deliver(job, image);
        co_return;
    }
    m_waiting.push_back(job);
    pump();
}

// A cancelled download may end inside the release of a row's handle, while a scroll is dropping more
// rows; the next download starts on the next turn, once those are gone too.
void ImageLoader::schedulePump()
{
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        m_pumpScheduled = false;
        pump();
    }, Qt::QueuedConnection);
}

void ImageLoader::pump()
{
    while (m_downloading < m_options.maxDownloads && !m_waiting.empty()) {
        std::shared_ptr<Job> job = m_waiting.front();
        m_waiting.pop_front();
        if (job->cancel.isCancelled())
            continue;
        // Counted before the call, as download gives the slot back itself.
        ++m_downloading;
        auto running = download(job);
        Q_UNUSED(running);
    }
}

QCoro::Task<> ImageLoader::download(std::shared_ptr<Job> job)
{
    const QPointer<ImageLoader> self(this);
    const std::shared_ptr<ImageDiskCache> disk = m_disk;
    const HttpClient client({.connectTimeout = m_options.connectTimeout,
                             .receiveTimeout = m_options.receiveTimeout,
                             .deadline = kImageDeadline});
    RequestOptions request;
    request.cancel = job->cancel;
    QByteArray bytes;
    try {
        const HttpResponse response = co_await client.get(job->url.toString(QUrl::FullyEncoded), request);
        bytes = response.body;
    } catch (...) {
        // A failure or a cancel becomes empty bytes, so both reach the slot release below.
        bytes.clear();
    }
    if (!self)
        co_return;
    const QString key = job->key;
    const QSize size = job->size;
    QImage image;
    if (!bytes.isEmpty() && !job->cancel.isCancelled()) {
        QFuture<QImage> decoding = QtConcurrent::run(&m_decoders, [disk, key, size, bytes] {
            QImage decoded = decode(bytes, size);
            // Only bytes that decode are stored, so an error page sent as an image is not kept.
            // They are stored unscaled, to serve other sizes later.
            if (!decoded.isNull())
                disk->write(key, bytes);
            return decoded;
        });
        image = co_await decoding;
        if (!self)
            co_return;
    }
    // Must come before the cancel check, or each cancelled download would cost a slot for good.
    --m_downloading;
    schedulePump();
    // A cancel is not noted as a failure, so an image scrolled away can be asked for again at
    // once.
    if (job->cancel.isCancelled())
        co_return;
    if (image.isNull())
        m_failed.insert(key, new qint64(QDateTime::currentMSecsSinceEpoch()));
    deliver(job, image);
}

void ImageLoader::deliver(const std::shared_ptr<Job> &job, const QImage &image)
{
    if (!image.isNull())
        m_memory.insert(job->name, new QImage(image), costOf(image));
    // The job leaves the map before its receivers run, so one that asks for the same image again
    // does not join a finished job.
    if (auto found = m_jobs.find(job->name); found != m_jobs.end() && found->second == job)
        m_jobs.erase(found);
    // Moved to a local, so a receiver that drops its handle cannot change the map being walked.
    const auto receivers = std::move(job->receivers);
    job->receivers.clear();
    for (const auto &entry : receivers)
        entry.second(image);
}

const Provider<std::shared_ptr<ImageLoader>> imageLoaderProvider(
    [](Ref ref) {
        const std::shared_ptr<Folders> folders = ref.watch(foldersProvider);
        // A subfolder of its own matters: the disk cache counts and may evict any file directly in
        // its folder.
        return std::make_shared<ImageLoader>(folders->cache() + QStringLiteral("/images"));
    },
    {.name = "imageLoaderProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<ImageLoader>);

}  // namespace velmora
