#pragma once

// The line over the library's skeleton while a big library arrives page by page.

#include "data/catalogue/catalogue_progress.h"

#include <QString>

namespace velmora {

// "Loading movies… 500 of 1,250", or "Loading movies… 500" when the servers gave no count.
[[nodiscard]] QString loadingProgressText(const QString &what, const ListProgress &progress);

}  // namespace velmora
