#pragma once

// What the continue-watching, tonight and watchlist pages share: the bar with the page's title and a
// Refresh button over the page's body, and the pictures of their poster tiles.

#include "platform/state/state.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;
class QVBoxLayout;
class QWidget;

namespace velmora {

class ImageSource;
class LoaderImageSource;
class PosterSource;
class TmdbPoster;

// Lays the page out as its bar (title: a plain text or the page's own title view) over the body, which the
// caller adds to the returned column with stretch.
QVBoxLayout *listPageColumn(QWidget *page, QWidget *title, const QString &refreshName, std::function<void()> onRefresh);
QVBoxLayout *listPageColumn(QWidget *page, const QString &title, const QString &refreshName,
                            std::function<void()> onRefresh);

// The posters of a page's tiles: images, or the application's image loader when none is given.
class PagePosters
{
public:
    PagePosters(ProviderContainer &container, ImageSource *images, QObject *owner);
    ~PagePosters();
    PagePosters(const PagePosters &) = delete;
    PagePosters &operator=(const PagePosters &) = delete;

    [[nodiscard]] PosterSource *source() const;

private:
    std::unique_ptr<LoaderImageSource> m_ownImages;
    TmdbPoster *m_posters;
};

}  // namespace velmora
