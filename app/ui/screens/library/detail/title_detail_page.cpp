/*
 * Sets up what both detail pages share, and compiles the template for their two key types.
 */
#include "ui/screens/library/detail/title_detail_page.h"

#include "platform/images/image_loader.h"
#include "ui/models/loader_image_source.h"
#include "ui/screens/library/page_posters.h"
#include "ui/screens/library/tmdb_poster.h"

namespace velmora {

template <typename Key>
TitleDetailPage<Key>::TitleDetailPage(ProviderContainer &container, Key key, const QString &objectName,
                                      QWidget *parent, ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
    , m_key(std::move(key))
    , m_loader(container.read(imageLoaderProvider))
{
    setObjectName(objectName);
    m_posters = pagePosters(container, images, m_ownImages, this);
}

// Defined where LoaderImageSource is complete, as its unique_ptr needs in order to delete it.
template <typename Key>
TitleDetailPage<Key>::~TitleDetailPage() = default;

// Pairs with the extern declarations in the header; another key type needs both.
template class TitleDetailPage<MovieDetailKey>;
template class TitleDetailPage<SeriesDetailKey>;

}  // namespace velmora
