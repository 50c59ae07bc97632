/*
 * Serves images to painting code from a loader and keeps one running request per url and size.
 * image() answers from the loader's cache, or registers the caller's callback in m_pending and
 * returns nothing; arrived() later records the outcome and runs those callbacks, whose repaint
 * asks image() again. Failed keys are remembered, so that repaint does not start another request.
 * Requests no longer wanted are dropped by url, judged by the visible rows or by what was asked
 * since the last call.
 */
#include "ui/models/loader_image_source.h"

#include "platform/images/image_loader.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace velmora {

LoaderImageSource::LoaderImageSource(std::shared_ptr<ImageLoader> loader, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(loader))
{
    m_clock.start();
}

qreal LoaderImageSource::fadeIn(const QUrl &url, QSize size)
{
    const auto it = m_arrivedAt.constFind(Key{url, size});
    if (it == m_arrivedAt.cend())
        return 1.0;
    // An image that arrived at 1000 ms is at 0.5 when asked at 1075 ms; from 150 ms on its entry
    // is dropped and the answer stays 1.
    const qreal done = qreal(m_clock.elapsed() - *it) / kFadeMs;
    if (done >= 1.0) {
        m_arrivedAt.erase(it);
        return 1.0;
    }
    return std::max<qreal>(done, 0.0);
}

LoaderImageSource::~LoaderImageSource() = default;

std::optional<QImage> LoaderImageSource::image(const QUrl &url, QSize size, std::function<void()> ready)
{
    if (!m_loader || url.isEmpty())
        return std::nullopt;
    m_asked.insert(url);
    if (std::optional<QImage> hit = m_loader->cached(url, size))
        return hit;
    const Key key{url, size};
    if (m_failed.contains(key))
        return std::nullopt;
    if (const auto it = m_pending.find(key); it != m_pending.end()) {
        if (ready)
            it->waiters << std::move(ready);
        return std::nullopt;
    }
    // A known failure or a memory hit is delivered inside request(): then there is nothing to repaint.
    struct Delivery
    {
        bool inside = true;
        std::optional<QImage> image;
    };
    // Shared with the callback, which can outlive this call. A result given inside request() comes
    // before there is an entry in m_pending, so it is parked here and returned directly; it gets
    // no arrival time and therefore no fade.
    auto delivery = std::make_shared<Delivery>();
    std::unique_ptr<ImageRequest> request = m_loader->request(
        url, size, [guard = QPointer<LoaderImageSource>(this), key, delivery](const QImage &image) {
            if (delivery->inside) {
                delivery->image = image;
                return;
            }
            if (guard)
                guard->arrived(key, image);
        });
    delivery->inside = false;
    if (delivery->image) {
        if (delivery->image->isNull()) {
            m_failed.insert(key);
            return std::nullopt;
        }
        return delivery->image;
    }
    Pending pending{std::shared_ptr<ImageRequest>(std::move(request)), {}};
    if (ready)
        pending.waiters << std::move(ready);
    m_pending.insert(key, std::move(pending));
    return std::nullopt;
}

void LoaderImageSource::arrived(const Key &key, const QImage &image)
{
    if (image.isNull())
        m_failed.insert(key);
    else
        m_arrivedAt.insert(key, m_clock.elapsed());
    // Taken out before any runs, so a waiter that asks for images again can change m_pending
    // without disturbing the loop below.
    QList<std::function<void()>> waiters;
    if (const auto it = m_pending.find(key); it != m_pending.end()) {
        waiters = std::exchange(it->waiters, {});
        // The handle goes on the next turn, not inside the loader's own delivery.
        QTimer::singleShot(0, this, [guard = QPointer<LoaderImageSource>(this), key] {
            if (guard)
                guard->m_pending.remove(key);
        });
    }
    for (const std::function<void()> &ready : waiters)
        ready();
}

void LoaderImageSource::keepOnly(const QSet<QUrl> &urls)
{
    // Matches on the url alone, so all sizes of it stay or go together; waiters in an erased entry
    // are dropped uncalled.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (urls.contains(it.key().url))
            ++it;
        else
            it = m_pending.erase(it);
    }
}

void LoaderImageSource::keepOnlyAskedSinceLastCall()
{
    keepOnly(m_asked);
    m_asked.clear();
}

void LoaderImageSource::trackVisibleRows(QAbstractItemView *view, int role)
{
    // Signals in one burst share a single sweep on a later turn of the event loop. view must not
    // be null and needs its model already, as the model's signals are connected just once here.
    const auto queue = [this, view = QPointer<QAbstractItemView>(view), role] {
        if (m_sweepQueued || !view)
            return;
        m_sweepQueued = true;
        QTimer::singleShot(0, this, [this, view, role] {
            m_sweepQueued = false;
            if (view)
                sweep(view, role);
        });
    };
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, queue);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, queue);
    if (QAbstractItemModel *model = view->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, queue);
        connect(model, &QAbstractItemModel::layoutChanged, this, queue);
        connect(model, &QAbstractItemModel::rowsRemoved, this, queue);
    }
}

void LoaderImageSource::sweep(QAbstractItemView *view, int role)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return keepOnly({});
    const QRect area = view->viewport()->rect();
    QSet<QUrl> visible;
    const QModelIndex first = view->indexAt(area.topLeft());
    // Relies on rows running from top to bottom: it starts at the row in the top left corner, or
    // at row 0 when none is there, and stops at the first row below the viewport.
    for (int row = first.isValid() ? first.row() : 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QRect rect = view->visualRect(index);
        if (rect.bottom() < area.top())
            continue;
        if (rect.top() > area.bottom())
            break;
        visible.insert(index.data(role).toUrl());
    }
    keepOnly(visible);
}

}  // namespace velmora
