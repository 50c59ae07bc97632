/*
 * Keeps a running byte total for a flat folder of image files. The total comes from listing the
 * folder once and is then adjusted by each write and eviction. The public calls that touch files
 * or the total take the mutex; measure and evict expect it to be held and must not lock it again,
 * as QMutex is not recursive.
 */
#include "platform/images/image_disk_cache.h"

#include "platform/images/image_cache_key.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace velmora {

ImageDiskCache::ImageDiskCache(QString folder, qint64 capBytes)
    : m_folder(std::move(folder))
    , m_cap(capBytes)
{
}

QString ImageDiskCache::pathOf(const QString &key) const
{
    return QDir(m_folder).filePath(imageCacheFileName(key));
}

QByteArray ImageDiskCache::read(const QString &key)
{
    const QMutexLocker lock(&m_mutex);
    QFile file(pathOf(key));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    file.close();
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return bytes;
}

void ImageDiskCache::write(const QString &key, const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > m_cap)
        return;
    const QMutexLocker lock(&m_mutex);
    // Must come before the new file lands, or the first write would count it twice.
    measure();
    if (!QDir().mkpath(m_folder))
        return;
    const QString path = pathOf(key);
    // Replacing a 30 KB entry with 50 KB adds only 20 KB to the total.
    const qint64 previous = QFileInfo(path).exists() ? QFileInfo(path).size() : 0;
    // QSaveFile puts the new file in place only at commit, so a failed write leaves the old entry
    // and the total alone.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return;
    m_size += bytes.size() - previous;
    if (m_size > m_cap)
        evict();
}

qint64 ImageDiskCache::sizeOnDisk()
{
    const QMutexLocker lock(&m_mutex);
    measure();
    return m_size;
}

void ImageDiskCache::measure()
{
    if (m_size >= 0)
        return;
    m_size = 0;
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files);
    for (const QFileInfo &info : files)
        m_size += info.size();
}

// Down to 90 % of the cap, so a full cache does not evict on every write.
void ImageDiskCache::evict()
{
    QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files);
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    const qint64 target = m_cap / 10 * 9;
    // With a cap of 1000 bytes, the files with the oldest modification times go until 900 or less
    // remain; one that cannot be removed stays counted and is passed over.
    for (const QFileInfo &info : files) {
        if (m_size <= target)
            break;
        if (QFile::remove(info.absoluteFilePath()))
            m_size -= info.size();
    }
}

}  // namespace velmora
