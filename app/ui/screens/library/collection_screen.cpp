/*
 * Switches between three stacked views: a spinner, a message and the poster grid. The rating cap
 * and the collection's films are watched separately; each callback stores its value and calls
 * refresh(), which decides from the latest of both, so their order of arrival does not matter. The
 * grid reports taps by row, and that row is an index into m_films, so the tiles and m_films must
 * be set together and in the same order.
 */
#include "ui/router/router.h"
#include "ui/screens/library/collection_screen.h"

#include "data/catalogue/collections_provider.h"
#include "ui/screens/library/page_posters.h"
#include "ui/models/loader_image_source.h"
#include "ui/screens/library/series_tiles.h"
#include "ui/screens/library/title_grid_section.h"
#include "ui/screens/library/tmdb_poster.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

CollectionScreen::CollectionScreen(ProviderContainer &container, CollectionKey key, QWidget *parent,
                                   ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
    , m_key(std::move(key))
{
    setObjectName(QStringLiteral("collectionScreen"));
    m_posters = pagePosters(container, images, m_ownImages, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new PageBar(m_key.name, this);
    bar->setContentsMargins(tokens::space4, tokens::space2, tokens::space4, tokens::space2);
    layout->addWidget(bar);

    auto *body = new QWidget(this);
    m_states = new QStackedLayout(body);
    m_loading = new QWidget(body);
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new Spinner(tokens::pageSpinner, m_loading), 0, Qt::AlignCenter);
    m_message = plainLabel({}, body);
    m_message->setObjectName(QStringLiteral("collectionMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QVBoxLayout *sections = nullptr;
    m_list = titleColumn(body, &sections);
    m_section = new TitleGridSection(m_posters, [this](int row) {
        // The check keeps a row outside the current list from reading past its end.
        if (row >= 0 && row < m_films.size())
            openTitle(this, m_films[row]);
    });
    sections->addWidget(m_section);
    sections->addStretch();
    m_states->addWidget(m_loading);
    m_states->addWidget(m_message);
    m_states->addWidget(m_list);
    layout->addWidget(body, 1);

    // Watching starts after all the views exist, because refresh() uses the stack, the message and
    // the grid.
    m_watch(ratingCapProvider, [this](const RatingCap &cap) {
        m_cap = cap;
        refresh();
    });
    m_watch(collectionItemsProvider(CollectionItemsKey{m_key.collectionId, m_key.providerId}),
            [this](const AsyncValue<MovieEntries> &state) {
                m_state = state;
                refresh();
            });
}

void CollectionScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // On opening, the page holds the keyboard until its first title takes it: the page stack would
    // otherwise hand it to the bar's back button, where Enter leaves the page.
    if (!m_opened) {
        // Done once, so showing the page again later does not take the focus from where it was.
        m_opened = true;
        focusIfTopRoute(this);
    }
}

CollectionScreen::~CollectionScreen()
{
    // Members are destroyed in reverse order, which would leave m_watch until last. Clearing it
    // first keeps a late callback from touching m_state or m_films after they are gone.
    m_watch.clear();
}

QWidget *CollectionScreen::currentView() const
{
    return m_states->currentWidget();
}

void CollectionScreen::refresh()
{
    // Checked before the value, so a failure shows its message even if the state still carries
    // films.
    if (m_state.status() == AsyncStatus::Error) {
        m_message->setText(QStringLiteral("Error: ")
                           + m_state.errorWords({.item = QStringLiteral("this collection"), .server = {}}));
        m_states->setCurrentWidget(m_message);
        return;
    }
    const MovieEntries *films = m_state.valueOrNull();
    if (!films) {
        m_states->setCurrentWidget(m_loading);
        return;
    }
    // The cap comes before the empty check: a collection whose three films are all above the cap
    // reads as empty, not as a blank grid.
    m_films = m_cap.keep(*films);
    if (m_films.isEmpty()) {
        m_message->setText(QStringLiteral("Collection is empty."));
        m_states->setCurrentWidget(m_message);
        return;
    }
    QList<Tile> tiles;
    for (const MovieEntry &entry : m_films)
        tiles.append(plainFilmTile(entry));
    m_section->setTiles({}, std::move(tiles));
    m_states->setCurrentWidget(m_list);
}

}  // namespace velmora
