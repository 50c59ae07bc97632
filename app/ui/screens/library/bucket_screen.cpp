#include "ui/screens/library/bucket_screen.h"

#include "data/library/title_buckets.h"
#include "ui/models/loader_image_source.h"
#include "ui/screens/library/page_posters.h"
#include "ui/screens/library/series_tiles.h"
#include "ui/screens/library/title_grid_section.h"
#include "ui/screens/library/tmdb_poster.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

BucketScreen::BucketScreen(ProviderContainer &container, BucketKey key, QWidget *parent, ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
    , m_key(std::move(key))
{
    setObjectName(QStringLiteral("bucketScreen"));
    m_posters = pagePosters(container, images, m_ownImages, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new TitleWithLine(m_key.value);
    layout->addWidget(new PageBar(m_title, this));

    m_body = new TitlePageBody(QStringLiteral("Nothing here yet."), this);
    m_filmSection = new TitleGridSection(m_posters, [this](int row) {
        if (row >= 0 && row < m_films.size())
            openTitle(this, m_films[row]);
    });
    m_seriesSection = new TitleGridSection(m_posters, [this](int row) {
        if (row >= 0 && row < m_series.size())
            openTitle(this, m_series[row]);
    });
    m_body->addSection(m_filmSection);
    m_body->addSection(m_seriesSection);
    layout->addWidget(m_body, 1);

    m_catalogue.watch(m_watch, [this] { refresh(); });
}

QLabel *BucketScreen::emptyLabel() const
{
    return m_body->emptyLabel();
}

BucketScreen::~BucketScreen()
{
    m_watch.clear();
}

QLabel *BucketScreen::countLine() const
{
    return m_title->line();
}

void BucketScreen::refresh()
{
    m_films = bucketTitles(m_catalogue.films(), m_key);
    m_series = bucketTitles(m_catalogue.series(), m_key);
    m_title->setLine(QStringLiteral("%1 movies · %2 series").arg(m_films.size()).arg(m_series.size()));
    QList<Tile> filmTiles;
    for (const MovieEntry &entry : m_films)
        filmTiles.append(plainFilmTile(entry));
    QList<Tile> seriesTiles;
    for (const SeriesEntry &entry : m_series)
        seriesTiles.append(plainSeriesTile(entry));
    m_filmSection->setTiles(QStringLiteral("Movies"), std::move(filmTiles));
    m_seriesSection->setTiles(QStringLiteral("Series"), std::move(seriesTiles));
    m_body->showList(!m_films.isEmpty() || !m_series.isEmpty());
}

}  // namespace velmora
