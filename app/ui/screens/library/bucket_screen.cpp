/*
 * Fills a page of two poster sections with the titles of one bucket. Each refresh() filters the
 * capped films and series by the key, hands them to the base page, then builds the count line and
 * both grids from the lists the base gives back.
 */
#include "ui/screens/library/bucket_screen.h"

#include "data/library/title_buckets.h"
#include "ui/screens/library/series_tiles.h"
#include "ui/screens/library/title_grid_section.h"

#include <QLabel>

namespace velmora {

BucketScreen::BucketScreen(ProviderContainer &container, BucketKey key, QWidget *parent, ImageSource *images)
    : TitleKindsPage(container, {.objectName = QStringLiteral("bucketScreen"), .empty = QStringLiteral("Nothing here yet.")},
                     new TitleWithLine(key.value), {}, parent, images)
    , m_key(std::move(key))
    , m_title(static_cast<TitleWithLine *>(barTitle()))
{
    // Comes last because refresh() needs m_key and m_title, which are set only after the base is
    // built.
    watchCatalogue();
}

QLabel *BucketScreen::countLine() const
{
    return m_title->line();
}

void BucketScreen::refresh()
{
    // Has to run before the lines below, which read films() and series().
    showTitles(bucketTitles(catalogue().films(), m_key), bucketTitles(catalogue().series(), m_key));
    m_title->setLine(QStringLiteral("%1 movies · %2 series").arg(films().size()).arg(series().size()));
    QList<Tile> filmTiles;
    for (const MovieEntry &entry : films())
        filmTiles.append(plainFilmTile(entry));
    QList<Tile> seriesTiles;
    for (const SeriesEntry &entry : series())
        seriesTiles.append(plainSeriesTile(entry));
    filmSection()->setTiles(QStringLiteral("Movies"), std::move(filmTiles));
    seriesSection()->setTiles(QStringLiteral("Series"), std::move(seriesTiles));
}

}  // namespace velmora
