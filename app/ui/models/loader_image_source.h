#pragma once

// The image loader behind the list delegates' ImageSource. A delegate's ask starts a request that lives
// until the image arrives or the view stops showing the row: keepOnly() (driven by trackVisibleRows)
// drops every request whose image no visible row asks for, which cancels its download.

#include "ui/models/image_source.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <memory>

class QAbstractItemView;

namespace velmora {

class ImageLoader;
class ImageRequest;

class LoaderImageSource : public QObject, public ImageSource
{
    Q_OBJECT
public:
    explicit LoaderImageSource(std::shared_ptr<ImageLoader> loader, QObject *parent = nullptr);
    ~LoaderImageSource() override;

    static constexpr int kFadeMs = 150;

    [[nodiscard]] std::optional<QImage> image(const QUrl &url, QSize size, std::function<void()> ready) override;
    // Images that came over the network fade in; hits in memory show at once.
    [[nodiscard]] qreal fadeIn(const QUrl &url, QSize size) override;

    // Cancels the requests for every url not in urls.
    void keepOnly(const QSet<QUrl> &urls);
    // For views that paint without rows (the guide): after a full repaint, cancels the requests of every url
    // that paint did not ask for.
    void keepOnlyAskedSinceLastCall();
    // Whether the image failed to load, so the view paints its stand-in instead.
    [[nodiscard]] bool failed(const QUrl &url, QSize size) const { return m_failed.contains(Key{url, size}); }
    // After each scroll, resize or model change of view, keeps only the requests of its visible rows' urls
    // (read from role).
    void trackVisibleRows(QAbstractItemView *view, int role);

    [[nodiscard]] int pendingCount() const { return int(m_pending.size()); }

private:
    struct Key
    {
        QUrl url;
        QSize size;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.url, key.size.width(), key.size.height()); }

    // One download per url and size; every caller that asked while it runs is told when it ends.
    struct Pending
    {
        std::shared_ptr<ImageRequest> request;
        QList<std::function<void()>> waiters;
    };

    void sweep(QAbstractItemView *view, int role);
    void arrived(const Key &key, const QImage &image);

    std::shared_ptr<ImageLoader> m_loader;
    QHash<Key, Pending> m_pending;
    QSet<Key> m_failed;
    QSet<QUrl> m_asked;
    QHash<Key, qint64> m_arrivedAt;  // ms on m_clock, while fading
    QElapsedTimer m_clock;  // asked again, these would fail at once and repaint for ever
    bool m_sweepQueued = false;
};

}  // namespace velmora
