/*
 * Assembles a page of films and series from a bar, a body and two grid sections, leaving the
 * choice of titles to a subclass. A catalogue change calls the subclass's refresh, which fills the
 * sections and passes the same titles to showTitles. The stored lists then turn a tile's row back
 * into the entry to open.
 */
#include "ui/router/router.h"
#include "ui/screens/library/title_kinds_page.h"

#include "ui/models/loader_image_source.h"
#include "ui/screens/library/page_column.h"
#include "ui/screens/library/page_posters.h"
#include "ui/screens/library/title_grid_section.h"
#include "ui/screens/library/tmdb_poster.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/page_bar.h"

#include <QVBoxLayout>

namespace velmora {

TitleKindsPage::TitleKindsPage(ProviderContainer &container, const TitleKindsTexts &texts, QWidget *barTitle,
                               TitleKindsMore more, QWidget *parent, ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
    , m_barTitle(barTitle)
{
    setObjectName(texts.objectName);
    m_posters = pagePosters(container, images, m_ownImages, this);
    QVBoxLayout *layout = pageColumn(this);
    auto *bar = new PageBar(barTitle, this);
    bar->setContentsMargins(tokens::space4, tokens::space2, tokens::space4, tokens::space2);
    layout->addWidget(bar);
    m_body = new TitlePageBody(texts.empty, this);
    m_filmSection = new TitleGridSection(m_posters, [this](int row) {
        // Sections and lists are filled by separate calls, so the row is checked against the list;
        // one out of range does nothing.
        if (row >= 0 && row < m_films.size())
            openTitle(this, m_films[row]);
    }, std::move(more.films));
    m_seriesSection = new TitleGridSection(m_posters, [this](int row) {
        if (row >= 0 && row < m_series.size())
            openTitle(this, m_series[row]);
    }, std::move(more.series));
    m_body->addSection(m_filmSection);
    m_body->addSection(m_seriesSection);
    layout->addWidget(m_body, 1);
}

void TitleKindsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // On opening, the page holds the keyboard until its first title takes it: the page stack would
    // otherwise hand it to the bar's back button, where Enter leaves the page.
    if (!m_opened) {
        m_opened = true;
        focusIfTopRoute(this);
    }
}

TitleKindsPage::~TitleKindsPage()
{
    // The subscriptions reach the catalogue, which goes first.
    m_watch.clear();
}

// The callback reaches refresh, which is pure virtual here, so this must not be started from this
// class's constructor, when the subclass doesn't exist yet.
void TitleKindsPage::watchCatalogue()
{
    m_catalogue.watch(m_watch, [this] { refresh(); });
}

QLabel *TitleKindsPage::emptyLabel() const
{
    return m_body->emptyLabel();
}

void TitleKindsPage::showTitles(MovieEntries films, SeriesEntries series)
{
    m_films = std::move(films);
    m_series = std::move(series);
    // Tests the members because the parameters have been moved from.
    m_body->showList(!m_films.isEmpty() || !m_series.isEmpty());
}

}  // namespace velmora
