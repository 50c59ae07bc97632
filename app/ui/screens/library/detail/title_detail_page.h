#pragma once

// What the film and series pages start from: the title's key, the page's watch, the application's image
// loader for the artwork, and the source of its poster tiles (the images given, a test's, else that loader).

#include "data/catalogue/catalogue_keys.h"
#include "platform/state/watch.h"

#include <QWidget>

#include <memory>

namespace velmora {

class ImageLoader;
class ImageSource;
class LoaderImageSource;
class TmdbPoster;

template <typename Key>
class TitleDetailPage : public QWidget
{
public:
    ~TitleDetailPage() override;

    [[nodiscard]] const Key &key() const { return m_key; }

protected:
    TitleDetailPage(ProviderContainer &container, Key key, const QString &objectName, QWidget *parent,
                    ImageSource *images);

    Watch m_watch;
    Key m_key;
    std::shared_ptr<ImageLoader> m_loader;
    std::unique_ptr<LoaderImageSource> m_ownImages;
    TmdbPoster *m_posters = nullptr;
};

extern template class TitleDetailPage<MovieDetailKey>;
extern template class TitleDetailPage<SeriesDetailKey>;

}  // namespace velmora
