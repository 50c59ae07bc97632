/*
 * Makes a page's poster lookup, creating an image source over the application's loader when the
 * caller brings none.
 */
#include "ui/screens/library/page_posters.h"

#include "platform/images/image_loader.h"
#include "ui/models/loader_image_source.h"
#include "ui/screens/library/tmdb_poster.h"

#include <QWidget>

namespace velmora {

TmdbPoster *pagePosters(ProviderContainer &container, ImageSource *images, std::unique_ptr<LoaderImageSource> &owned,
                        QWidget *page)
{
    // The lookup gets a plain pointer, so owned must live as long as the lookup uses it. Images
    // passed in stay the caller's.
    if (!images) {
        owned = std::make_unique<LoaderImageSource>(container.read(imageLoaderProvider));
        images = owned.get();
    }
    return new TmdbPoster(container, images, page);
}

}  // namespace velmora
