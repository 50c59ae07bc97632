#pragma once

// "/bucket": the films and series of one genre, studio or decade, each kind under its heading in a poster
// grid, by title (case-sensitive), with their counts under the page title. The profile's rating cap holds.

#include "data/catalogue/catalogue_keys.h"
#include "data/library/library_lists.h"
#include "ui/screens/library/capped_catalogue.h"
#include "platform/state/watch.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace velmora {

class ImageSource;
class LoaderImageSource;
class TitleGridSection;
class TitlePageBody;
class TitleWithLine;
class TmdbPoster;

class BucketScreen : public QWidget
{
    Q_OBJECT
public:
    BucketScreen(ProviderContainer &container, BucketKey key, QWidget *parent = nullptr, ImageSource *images = nullptr);
    ~BucketScreen() override;

    [[nodiscard]] QLabel *countLine() const;
    [[nodiscard]] QLabel *emptyLabel() const;
    [[nodiscard]] TitleGridSection *filmSection() const { return m_filmSection; }
    [[nodiscard]] TitleGridSection *seriesSection() const { return m_seriesSection; }
    [[nodiscard]] const MovieEntries &films() const { return m_films; }
    [[nodiscard]] const SeriesEntries &series() const { return m_series; }

private:
    void refresh();

    Watch m_watch;
    BucketKey m_key;
    std::unique_ptr<LoaderImageSource> m_ownImages;
    TmdbPoster *m_posters = nullptr;
    CappedCatalogue m_catalogue;
    MovieEntries m_films;
    SeriesEntries m_series;

    TitleWithLine *m_title = nullptr;
    TitlePageBody *m_body = nullptr;
    TitleGridSection *m_filmSection = nullptr;
    TitleGridSection *m_seriesSection = nullptr;
};

}  // namespace velmora
