#pragma once

// The poster source of a library page: the images it was given (a test's), else the application's image
// loader, which the page then owns through owned.

#include "platform/state/state.h"

#include <memory>

class QWidget;

namespace velmora {

class ImageSource;
class LoaderImageSource;
class TmdbPoster;

[[nodiscard]] TmdbPoster *pagePosters(ProviderContainer &container, ImageSource *images,
                                      std::unique_ptr<LoaderImageSource> &owned, QWidget *page);

}  // namespace velmora
