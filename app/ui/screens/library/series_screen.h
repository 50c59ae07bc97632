#pragma once

// The series library on "/series": the library page over series, with the "Unwatched" chip and the
// continue-watching rail of episodes. Every series opens its detail page.

#include "ui/screens/library/library_page.h"

namespace velmora {

class SeriesScreen : public LibraryPage<SeriesItem>
{
    Q_OBJECT
public:
    // images: where pictures come from; none: the application's image loader.
    explicit SeriesScreen(ProviderContainer &container, QWidget *parent = nullptr, ImageSource *images = nullptr);
};

}  // namespace velmora
