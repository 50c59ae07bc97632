#include "ui/screens/library/person_screen.h"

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

PersonScreen::PersonScreen(ProviderContainer &container, QString name, QWidget *parent, ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
    , m_name(std::move(name))
{
    setObjectName(QStringLiteral("personScreen"));
    m_posters = pagePosters(container, images, m_ownImages, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageBar(m_name, this));

    m_body = new TitlePageBody(QStringLiteral("No titles for this person."), this);
    m_filmSection = new TitleGridSection(
        m_posters, [this](int row) {
            if (row >= 0 && row < m_films.size())
                openTitle(this, m_films[row]);
        },
        [this] {
            m_filmLimit += kPersonPageStep;
            refresh();
        });
    m_seriesSection = new TitleGridSection(
        m_posters, [this](int row) {
            if (row >= 0 && row < m_series.size())
                openTitle(this, m_series[row]);
        },
        [this] {
            m_seriesLimit += kPersonPageStep;
            refresh();
        });
    m_body->addSection(m_filmSection);
    m_body->addSection(m_seriesSection);
    layout->addWidget(m_body, 1);

    m_catalogue.watch(m_watch, [this] { refresh(); });
}

QLabel *PersonScreen::emptyLabel() const
{
    return m_body->emptyLabel();
}

PersonScreen::~PersonScreen()
{
    m_watch.clear();
}

void PersonScreen::refresh()
{
    m_films = personTitles(m_catalogue.films(), m_name);
    m_series = personTitles(m_catalogue.series(), m_name);
    m_filmSection->setTiles(countedHeading("Movies", m_films.size()), firstTiles(m_films, m_filmLimit, plainFilmTile));
    m_filmSection->setHiddenCount(m_films.size() - m_filmLimit);
    m_seriesSection->setTiles(countedHeading("Series", m_series.size()),
                              firstTiles(m_series, m_seriesLimit, plainSeriesTile));
    m_seriesSection->setHiddenCount(m_series.size() - m_seriesLimit);
    m_body->showList(!m_films.isEmpty() || !m_series.isEmpty());
}

}  // namespace velmora
