#pragma once

// "/bucket": the films and series of one genre, studio or decade, each kind under its heading in a poster
// grid, by title (case-sensitive), with their counts under the page title. The profile's rating cap holds.

#include "data/catalogue/catalogue_keys.h"
#include "ui/screens/library/title_kinds_page.h"

namespace velmora {

class TitleWithLine;

class BucketScreen : public TitleKindsPage
{
    Q_OBJECT
public:
    BucketScreen(ProviderContainer &container, BucketKey key, QWidget *parent = nullptr, ImageSource *images = nullptr);

    [[nodiscard]] QLabel *countLine() const;

private:
    void refresh() override;

    BucketKey m_key;
    TitleWithLine *m_title = nullptr;
};

}  // namespace velmora
