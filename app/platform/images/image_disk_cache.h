#pragma once

// Image bytes on disk below one folder, one file per key (named by its hash), at most capBytes in all:
// past the cap the least recently used files go first. Safe to use from the decode threads.

#include <QByteArray>
#include <QMutex>
#include <QString>

namespace velmora {

class ImageDiskCache
{
public:
    ImageDiskCache(QString folder, qint64 capBytes);

    [[nodiscard]] const QString &folder() const { return m_folder; }
    // Empty when the key is not stored; a hit counts as a use for the eviction order.
    [[nodiscard]] QByteArray read(const QString &key);
    void write(const QString &key, const QByteArray &bytes);
    [[nodiscard]] qint64 sizeOnDisk();

private:
    [[nodiscard]] QString pathOf(const QString &key) const;
    void measure();
    void evict();

    QString m_folder;
    qint64 m_cap;
    qint64 m_size = -1;   // measured on first use
    QMutex m_mutex;
};

}  // namespace velmora
