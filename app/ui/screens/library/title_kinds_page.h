#pragma once

// What the bucket and person pages share: the page's bar over a body of two poster grids, the films and
// the series it lists from the whole library after the profile's rating cap, each tile opening its title.
// The page chooses its titles and fills the sections in refresh(), which runs again on every change of the
// cap or the library.

#include "data/library/library_lists.h"
#include "platform/state/watch.h"
#include "ui/screens/library/capped_catalogue.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace velmora {

class ImageSource;
class LoaderImageSource;
class TitleGridSection;
class TitlePageBody;
class TmdbPoster;

struct TitleKindsTexts
{
    QString objectName;
    QString empty;  // in place of the sections when both lists are empty
};

// onMore raises a section's limit; without one the section has no "Show more".
struct TitleKindsMore
{
    std::function<void()> films = {};
    std::function<void()> series = {};
};

class TitleKindsPage : public QWidget
{
    Q_OBJECT
public:
    ~TitleKindsPage() override;

    [[nodiscard]] QLabel *emptyLabel() const;
    [[nodiscard]] TitleGridSection *filmSection() const { return m_filmSection; }
    [[nodiscard]] TitleGridSection *seriesSection() const { return m_seriesSection; }
    [[nodiscard]] const MovieEntries &films() const { return m_films; }
    [[nodiscard]] const SeriesEntries &series() const { return m_series; }

protected:
    void showEvent(QShowEvent *event) override;
    // barTitle goes to the page's bar, which takes it over; images: where pictures come from (none: the
    // application's image loader).
    TitleKindsPage(ProviderContainer &container, const TitleKindsTexts &texts, QWidget *barTitle, TitleKindsMore more,
                   QWidget *parent, ImageSource *images);
    // Starts following the library; the page's constructor calls it once its own members are there.
    void watchCatalogue();
    virtual void refresh() = 0;

    [[nodiscard]] QWidget *barTitle() const { return m_barTitle; }
    [[nodiscard]] const CappedCatalogue &catalogue() const { return m_catalogue; }
    // The titles the sections' tiles stand for, in their order; the sections, else the empty text.
    void showTitles(MovieEntries films, SeriesEntries series);

private:
    Watch m_watch;
    std::unique_ptr<LoaderImageSource> m_ownImages;
    TmdbPoster *m_posters = nullptr;
    CappedCatalogue m_catalogue;
    MovieEntries m_films;
    SeriesEntries m_series;

    QWidget *m_barTitle = nullptr;
    bool m_opened = false;
    TitlePageBody *m_body = nullptr;
    TitleGridSection *m_filmSection = nullptr;
    TitleGridSection *m_seriesSection = nullptr;
};

}  // namespace velmora
