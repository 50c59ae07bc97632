#pragma once

// "/person": the films and series whose cast lists the person's name exactly, 24 of each at first, each
// kind with a "Show more (k)" button that shows 24 more. The profile's rating cap holds.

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
class TmdbPoster;

inline constexpr qsizetype kPersonPageStep = 24;

class PersonScreen : public QWidget
{
    Q_OBJECT
public:
    PersonScreen(ProviderContainer &container, QString name, QWidget *parent = nullptr, ImageSource *images = nullptr);
    ~PersonScreen() override;

    [[nodiscard]] QLabel *emptyLabel() const;
    [[nodiscard]] TitleGridSection *filmSection() const { return m_filmSection; }
    [[nodiscard]] TitleGridSection *seriesSection() const { return m_seriesSection; }

private:
    void refresh();

    Watch m_watch;
    QString m_name;
    std::unique_ptr<LoaderImageSource> m_ownImages;
    TmdbPoster *m_posters = nullptr;
    CappedCatalogue m_catalogue;
    MovieEntries m_films;
    SeriesEntries m_series;
    qsizetype m_filmLimit = kPersonPageStep;
    qsizetype m_seriesLimit = kPersonPageStep;

    TitlePageBody *m_body = nullptr;
    TitleGridSection *m_filmSection = nullptr;
    TitleGridSection *m_seriesSection = nullptr;
};

}  // namespace velmora
