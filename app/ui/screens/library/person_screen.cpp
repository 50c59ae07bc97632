/*
 * Finds one person's films and series in the catalogue and shows the first part of each kind under
 * a counted heading. Each "Show more" press raises that kind's limit and runs refresh() again,
 * which rebuilds both sections from the catalogue.
 */
#include "ui/screens/library/person_screen.h"

#include "data/library/title_buckets.h"
#include "ui/screens/library/series_tiles.h"
#include "ui/screens/library/title_grid_section.h"

#include <QLabel>

namespace velmora {

namespace {

template <typename Entry, typename MakeTile>
QList<Tile> firstTiles(const QList<Entry> &entries, qsizetype limit, MakeTile make)
{
    QList<Tile> tiles;
    for (const Entry &entry : entries.mid(0, limit))
        tiles.append(make(entry));
    return tiles;
}

QString countedHeading(const char *kind, qsizetype count)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(kind)).arg(count);
}

}  // namespace

// The base is built first, so name is still whole for the title label and is moved into m_name
// only afterwards.
PersonScreen::PersonScreen(ProviderContainer &container, QString name, QWidget *parent, ImageSource *images)
    : TitleKindsPage(container,
                     {.objectName = QStringLiteral("personScreen"), .empty = QStringLiteral("No titles for this person.")},
                     pageTitleLabel(name),
                     {.films = [this] { m_filmLimit += kPersonPageStep; refresh(); },
                      .series = [this] { m_seriesLimit += kPersonPageStep; refresh(); }},
                     parent, images)
    , m_name(std::move(name))
{
    // Comes last, as refresh() needs m_name and both limits in place.
    watchCatalogue();
}

void PersonScreen::refresh()
{
    showTitles(personTitles(catalogue().films(), m_name), personTitles(catalogue().series(), m_name));
    filmSection()->setTiles(countedHeading("Movies", films().size()), firstTiles(films(), m_filmLimit, plainFilmTile));
    // With 30 films and a limit of 24 this passes 6; with 10 films it passes -14, so the count can
    // be negative.
    filmSection()->setHiddenCount(films().size() - m_filmLimit);
    seriesSection()->setTiles(countedHeading("Series", series().size()),
                              firstTiles(series(), m_seriesLimit, plainSeriesTile));
    seriesSection()->setHiddenCount(series().size() - m_seriesLimit);
}

}  // namespace velmora
