/*
 * Runs the search page: a text field, filter chips and one list that shows either recent searches
 * or hits. Typing restarts debounce timers, which apply the query, save it as a recent search and,
 * when smart search is on, start a semantic search. Source lists go through the keying object, and
 * its signal collects the hits of one kind again. All of these paths end in showRows(), which
 * rebuilds the rows together with the hits they point to and puts focus and scroll back where they
 * were. Smart runs carry a generation number, so a run that has been overtaken cannot install its
 * hits.
 */
#include "ui/screens/search/search_screen.h"

#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/catalogue_urls.h"
#include "data/library/recent_searches.h"
#include "data/live/visible_channels.h"
#include "data/profiles/profiles_notifier.h"
#include "data/sources/source_failure.h"
#include "platform/images/image_loader.h"
#include "platform/services.h"
#include "ui/models/loader_image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/tmdb_poster.h"
#include "ui/screens/search/search_chips.h"
#include "ui/screens/search/search_results_model.h"
#include "ui/screens/search/search_row_delegate.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

void debounce(QTimer &timer, int ms)
{
    timer.setSingleShot(true);
    timer.setInterval(ms);
}

}  // namespace

SearchScreen::SearchScreen(ProviderContainer &container, IptvProviderPtr source, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_source(std::move(source))
{
    setObjectName(QStringLiteral("SearchScreen"));
    std::shared_ptr<ImageLoader> loader;
    // Reading the provider may throw; the page must still open, so the loader stays null in that
    // case.
    try {
        loader = m_watch.value(imageLoaderProvider);
    } catch (const std::exception &) {
        // Without a loader the thumbnails show their glyphs.
    }
    m_images = std::make_unique<LoaderImageSource>(std::move(loader));
    m_posters = new TmdbPoster(container, m_images.get(), this);
    debounce(m_queryTimer, kQueryDebounceMs);
    debounce(m_recentTimer, kRecentDebounceMs);
    debounce(m_smartTimer, kSmartDebounceMs);
    connect(&m_queryTimer, &QTimer::timeout, this, [this] { setQuery(m_field->text()); });
    connect(&m_recentTimer, &QTimer::timeout, this, &SearchScreen::saveRecent);
    connect(&m_smartTimer, &QTimer::timeout, this, [this] { m_watch.runQuietly(runSemanticSearch(this)); });
    // The order matters: the delegate made in buildLayout() takes the image and poster sources
    // created above, and the callbacks set up in watchSources() reach showRows(), which needs the
    // widgets and the model.
    buildLayout();
    watchSources();
    loadRecents();
    showRows();
    // Focused once the page is on screen, so a page pushed above never loses its focus to this one.
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] { focusIfTopRoute(field); });
}

SearchScreen::~SearchScreen()
{
    // The watch callbacks capture this. Clearing them in the destructor's body happens before any
    // member is destroyed.
    m_watch.clear();
}

void SearchScreen::dispose()
{
    m_queryTimer.stop();
    m_recentTimer.stop();
    m_smartTimer.stop();
    // A smart search still waiting for its vectors finds another number when it resumes and drops
    // its hits.
    ++m_smartGeneration;
}

void SearchScreen::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *fieldBox = new QWidget(this);
    auto *fieldRow = new QHBoxLayout(fieldBox);
    fieldRow->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(fieldBox);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("Search channels, movies, series…"));
    m_field->addAction(lineIcon(LineGlyph::search, AppColors::of(this).secondaryText), QLineEdit::LeadingPosition);
    m_field->installEventFilter(this);
    m_clear = new IconButton(LineGlyph::close, QStringLiteral("Clear"), fieldBox);
    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->hide();
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(m_clear);
    auto *bar = new PageBar(fieldBox, this);
    bar->setContentsMargins(space4, space2, space4, space2);
    // The field takes the bar's width, up to a sheet's.
    fieldBox->setMaximumWidth(sheetMaxWidth);
    // The stretch is set only if the bar uses a box layout; with any other layout the field keeps
    // the width that layout gives it.
    if (auto *row = qobject_cast<QBoxLayout *>(bar->layout()))
        row->setStretchFactor(fieldBox, 1);
    layout->addWidget(bar);

    m_chips = new SearchChips(this);
    m_chips->hide();
    layout->addWidget(m_chips);

    m_recentsHeader = new QWidget(this);
    m_recentsHeader->setObjectName(QStringLiteral("searchRecentsHeader"));
    auto *headerRow = new QHBoxLayout(m_recentsHeader);
    headerRow->setContentsMargins(space4, space2, space4, 0);
    auto *heading = plainLabel(QStringLiteral("RECENT"), m_recentsHeader);
    heading->setObjectName(QStringLiteral("searchSectionHeading"));
    setTextRole(heading, TextRole::Secondary);
    m_clearRecents = new QPushButton(QStringLiteral("Clear"), m_recentsHeader);
    m_clearRecents->setObjectName(QStringLiteral("searchClearRecents"));
    m_clearRecents->setFlat(true);
    m_clearRecents->setCursor(Qt::PointingHandCursor);
    headerRow->addWidget(heading);
    headerRow->addStretch();
    headerRow->addWidget(m_clearRecents);
    layout->addWidget(m_recentsHeader);

    auto *body = new QWidget(this);
    m_body = new QStackedLayout(body);
    m_message = plainLabel({}, body);
    m_message->setObjectName(QStringLiteral("searchMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    setTextRole(m_message, TextRole::Secondary);
    m_list = new QListView(body);
    m_list->setObjectName(QStringLiteral("searchResults"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // Hover events make the view mark the row under the mouse, which the delegate reads to paint
    // its card.
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    // showRows() adds row positions in pixels to the scroll bar's value, so the bar has to count
    // in pixels too and not in rows.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The current index alone marks the chosen row; nothing here reads a selection.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_model = new SearchResultsModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SearchRowDelegate(m_images.get(), m_posters, m_list));
    m_list->installEventFilter(this);
    m_images->trackVisibleRows(m_list, SearchResultsModel::ImageRole);
    m_body->addWidget(m_message);
    m_body->addWidget(m_list);
    layout->addWidget(body, 1);

    connect(m_field, &QLineEdit::textChanged, this, &SearchScreen::onQueryChanged);
    // Clearing the field starts the timers through textChanged. setQuery() then stops the query
    // timer and shows the recent searches at once; the timer for recents still fires, but
    // saveRecent() ignores so short a text.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_field->clear();
        setQuery(QString());
        m_field->setFocus();
    });
    connect(m_chips, &SearchChips::filterChosen, this, &SearchScreen::setFilter);
    connect(m_chips, &SearchChips::smartToggled, this, &SearchScreen::toggleSmart);
    connect(m_clearRecents, &QPushButton::clicked, this, &SearchScreen::clearRecents);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { activateRow(index.row()); });
    // The place the user chose, kept across the lists that arrive while the query stays.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!m_placing && current.isValid())
            m_focusKey = m_model->rows().at(current.row()).key;
    });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_placing)
            m_scrollWanted = value;
    });
}

// The keying signal is connected before any list is watched, because an empty list is installed
// and announced at once, inside the call that sets it.
void SearchScreen::watchSources()
{
    // The hits follow each list once its keys are made.
    connect(&m_keying, &SearchKeying::keyed, this, &SearchScreen::recomputeKind);
    // Hands over all four lists whichever one changed. A list that is not empty and still shares
    // its data with the one already held is skipped by the keying, so when the films arrive, an
    // unchanged series list is not keyed again. The argument is unused: callers must store the new
    // list in its member before calling this.
    const auto refresh = [this](const auto &) {
        m_keying.setOwnCatalogue(m_source, m_ownFilms, m_ownSeries);
        m_keying.setLibrary(m_films, m_series);
    };
    // Sources still loading or failing count as empty: the hits fill in as they arrive.
    m_watch.follow(visibleChannelsProvider, m_source, [this](const AsyncValue<LineUp> &channels) {
        m_keying.setChannels(channels.valueOr(LineUp()));
    });
    // Only an Xtream source has films and series of its own; for other sources both lists stay
    // empty.
    if (m_source && m_source->kind == ProviderKind::xtream) {
        m_watch.follow(vodItemsProvider, m_source, [this, refresh](const AsyncValue<QList<VodItem>> &films) {
            m_ownFilms = films.valueOr({});
            refresh(films);
        });
        m_watch.follow(seriesListProvider, m_source, [this, refresh](const AsyncValue<QList<SeriesItem>> &series) {
            m_ownSeries = series.valueOr({});
            refresh(series);
        });
    }
    m_watch(allMoviesProvider, [this, refresh](const AsyncValue<MovieEntries> &films) {
        m_films = films.valueOr({});
        refresh(films);
    });
    m_watch(allSeriesProvider, [this, refresh](const AsyncValue<SeriesEntries> &series) {
        m_series = series.valueOr({});
        refresh(series);
    });
    // The rating cap is passed to the collection of every kind, so a new cap collects all the hits
    // again, not those of one kind.
    m_watch(ratingCapProvider, [this](const RatingCap &) { recompute(); });
    m_watch(sharedPrefsProvider, [this](const auto &) { loadRecents(); });
    m_watch(currentProfileIdProvider, [this](const QString &) { loadRecents(); });
}

QString SearchScreen::profileId() const
{
    return m_watch.value(currentProfileIdProvider);
}

// Null while the store is loading or has failed, so callers must check it.
std::shared_ptr<PrefStore> SearchScreen::prefs() const
{
    const AsyncValue<std::shared_ptr<PrefStore>> store = m_watch.value(sharedPrefsProvider);
    return store.valueOr(nullptr);
}

// Restarting a running timer puts it back to its full interval, so the work happens once the
// typing pauses.
void SearchScreen::onQueryChanged(const QString &text)
{
    m_clear->setVisible(!text.isEmpty());
    m_queryTimer.start();
    m_recentTimer.start();
    if (m_smart)
        m_smartTimer.start();
}

void SearchScreen::setQuery(const QString &query)
{
    // A query set directly, such as by the clear button, must not be followed by the timer
    // applying the field's text a second time.
    m_queryTimer.stop();
    m_query = query;
    recompute();
}

// Works from the applied query, not from the field's text, which may already be ahead of it while
// the timer runs.
void SearchScreen::recompute()
{
    const SearchQuery query = SearchQuery::from(m_query);
    m_hits = m_keying.corpus().collect(query, m_watch.value(ratingCapProvider));
    showRows();
}

void SearchScreen::recomputeKind(SearchKind kind)
{
    // While no query shows, a list that comes in changes nothing on screen.
    if (m_query.trimmed().isEmpty())
        return;
    // Replaces the hits of this kind alone. When the films arrive after the channels, the channel
    // hits are kept as they are and are not searched for again.
    m_hits.of(kind) = m_keying.corpus().collect(SearchQuery::from(m_query), m_watch.value(ratingCapProvider), kind);
    showRows();
}

// Builds the rows and m_rowHits side by side, then restores the place. A row's hitIndex is its
// hit's position in m_rowHits: with two smart and three plain hits, the rows are heading, 0, 1,
// divider, 2, 3, 4, so row 4 leads to hit 2. Whoever adds rows must keep the two in step, since
// activateRow() relies on it.
void SearchScreen::showRows()
{
    const bool searching = !m_query.trimmed().isEmpty();
    m_chips->setVisible(searching);
    m_recentsHeader->setVisible(!searching && !m_recents.isEmpty());
    QList<ResultRow> rows;
    m_rowHits.clear();
    if (searching) {
        m_chips->setCounts(m_hits);
        m_chips->setFilter(m_filter);
        m_chips->setSmart(m_smart, m_smartBusy);
        const QList<SearchHit> shown = m_hits.shown(m_filter);
        if (m_smart && !m_smartHits.isEmpty()) {
            rows.append({.kind = ResultRowKind::heading, .title = QStringLiteral("SMART MATCHES")});
            for (const SearchHit &hit : m_smartHits) {
                rows.append(SearchResultsModel::hitRow(hit, m_rowHits.size(), QStringLiteral("smart")));
                m_rowHits.append(hit);
            }
            rows.append({.kind = ResultRowKind::divider});
        }
        for (const SearchHit &hit : shown) {
            rows.append(SearchResultsModel::hitRow(hit, m_rowHits.size()));
            m_rowHits.append(hit);
        }
        // Set even when there are hits; the label shows only when no rows were made.
        m_message->setText(QStringLiteral("No matches."));
    } else {
        for (const QString &recent : m_recents)
            rows.append({.kind = ResultRowKind::recent, .title = recent});
        m_message->setText(QStringLiteral("Type to search across this provider."));
    }
    // Lists that arrive while the user reads or moves down keep the place; a new query starts at the top.
    const QString shownFor = searching ? QString::number(int(m_filter)) + QLatin1Char('|') + m_query.trimmed()
                                       : QString();
    // The filter and the trimmed query decide what counts as the same place. Another filter
    // therefore starts at the top, while switching smart search or a late list keeps the place.
    const bool samePlace = shownFor == m_rowsShownFor;
    m_rowsShownFor = shownFor;
    // A list that reloads is empty for a moment: the place is taken only while its row is there.
    if (const QModelIndex current = m_list->currentIndex();
        samePlace && current.isValid() && m_model->rows().at(current.row()).key == m_focusKey)
        m_focusTop = m_list->visualRect(current).top();
    // While this is set, the handlers for the current row and the scroll bar record nothing. The
    // model reset moves both, and without the guard those moves would overwrite the place the user
    // chose. The old value returns on every way out of the method.
    const QScopedValueRollback placing(m_placing, true);
    m_model->setRows(rows);
    m_body->setCurrentWidget(rows.isEmpty() ? static_cast<QWidget *>(m_message) : m_list);
    // Lays the rows out now instead of when the event loop comes round, since the positions and
    // the scroll range are needed just below.
    m_list->doItemsLayout();
    QScrollBar *bar = m_list->verticalScrollBar();
    if (!samePlace) {
        // The first row becomes current, but the key stays empty until the user moves. Lists
        // arriving before that keep the scroll position and take whatever row is then first.
        m_focusKey.clear();
        m_scrollWanted = 0;
        if (const int first = m_model->firstChoosable(); first >= 0)
            m_list->setCurrentIndex(m_model->index(first));
        // Scrolling comes last: making a row current may scroll the view, and a heading above the
        // first hit should stay visible.
        bar->setValue(0);
        return;
    }
    // The shift is the row's new top less its old one. If the row was at 200 on screen and now
    // lies at 500 with the bar at 0, the bar goes to 300 and the row is at 200 again.
    if (const int focused = m_model->rowOfKey(m_focusKey); focused >= 0) {
        const QModelIndex index = m_model->index(focused);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        // The focused result stays where it was on screen, whatever came in above it.
        bar->setValue(bar->value() + m_list->visualRect(index).top() - m_focusTop);
        m_scrollWanted = bar->value();
        return;
    }
    // The chosen row is missing, perhaps for a moment during a reload. Another row stands in, but
    // m_focusKey is left alone, so the chosen one is found again when it returns.
    if (const int first = m_model->firstChoosable(); first >= 0)
        m_list->selectionModel()->setCurrentIndex(m_model->index(first), QItemSelectionModel::NoUpdate);
    // The bar clamps the value to its range while m_scrollWanted keeps the wish: with 600 wanted
    // and a maximum of 200 it stands at 200, and a longer list later brings it to 600.
    bar->setValue(m_scrollWanted);
}

QString SearchScreen::messageText() const
{
    return m_body->currentWidget() == m_message ? m_message->text() : QString();
}

void SearchScreen::setFilter(SearchFilter filter)
{
    m_filter = filter;
    showRows();
}

void SearchScreen::toggleSmart()
{
    m_smart = !m_smart;
    // A pending timer would start a search after smart search is switched off, or a second one
    // beside the run started below.
    m_smartTimer.stop();
    if (!m_smart) {
        // A run still waiting for its vectors no longer holds the latest number, so its hits are
        // dropped when they come.
        ++m_smartGeneration;
        m_smartBusy = false;
        m_smartHits.clear();
        showRows();
        return;
    }
    showRows();
    m_watch.runQuietly(runSemanticSearch(this));
}

void SearchScreen::finishSmart(quint64 generation)
{
    // Busy belongs to the latest run: an older one ending changes nothing.
    if (generation != m_smartGeneration)
        return;
    m_smartBusy = false;
    showRows();
}

// A coroutine that may outlive the page: it holds a guarded pointer by value and must test it
// after each co_await before touching the page. It reads the field's text when it starts, not the
// applied query.
QCoro::Task<> SearchScreen::runSemanticSearch(QPointer<SearchScreen> self)
{
    const quint64 generation = ++self->m_smartGeneration;
    const QString text = self->m_field->text().trimmed();
    // Under three characters there is nothing to embed; the hits of an earlier text are removed as
    // well.
    if (text.size() < 3) {
        self->m_smartHits.clear();
        self->finishSmart(generation);
        co_return;
    }
    // A failed read leaves this null, which then ends the run just as switched-off embeddings do.
    std::shared_ptr<AiRepo> ai;
    try {
        ai = co_await self->m_watch.container().readAsync(aiRepoProvider);
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    if (!ai || !ai->settings().configured() || !ai->settings().enableEmbeddings) {
        self->finishSmart(generation);
        co_return;
    }
    self->m_smartBusy = true;
    self->showRows();
    // Only the channels that score become whole Channels; the texts are read off the line-up's columns.
    const LineUp channels = self->m_keying.channels().mid(0, kSmartChannelLimit);
    if (channels.isEmpty()) {
        self->finishSmart(generation);
        co_return;
    }
    const std::optional<Embedding> query = co_await ai->embed(text);
    if (!self)
        co_return;
    if (!query) {
        self->finishSmart(generation);
        co_return;
    }
    // Text i is made from channel i, and the ranking returns the same positions, so position 7
    // leads back to channels.at(7). The local copy of the line-up keeps this true if a new one
    // arrives during the wait.
    QStringList texts;
    texts.reserve(channels.size());
    for (qsizetype i = 0; i < channels.size(); ++i)
        texts.append(smartText(channels.name(i), channels.group(i)));
    const QList<std::optional<Embedding>> vectors = co_await ai->embedBatch(texts);
    // Another run has started, or smart search was switched off or the page disposed of, so these
    // hits belong to a text no longer wanted.
    if (!self || generation != self->m_smartGeneration)
        co_return;
    QList<SearchHit> hits;
    for (const qsizetype i : rankSmartMatches(vectors, *query))
        hits.append(channelHit(channels.at(i)));
    // Stored before finishSmart(), whose showRows() call puts them in the list.
    self->m_smartHits = hits;
    self->finishSmart(generation);
}

// Runs once typing has paused for the recents interval. A text of one character is not kept, nor
// anything without a store or a source, as recents are filed by source and profile.
void SearchScreen::saveRecent()
{
    const QString text = m_field->text().trimmed();
    if (text.size() < 2)
        return;
    const std::shared_ptr<PrefStore> store = prefs();
    if (!store || !m_source)
        return;
    m_recents = RecentSearches::add(*store, m_source->id, profileId(), text);
    showRows();
}

void SearchScreen::loadRecents()
{
    const std::shared_ptr<PrefStore> store = prefs();
    m_recents = store && m_source ? RecentSearches::load(*store, m_source->id, profileId()) : QStringList();
    if (m_model)
        showRows();
}

void SearchScreen::clearRecents()
{
    if (const std::shared_ptr<PrefStore> store = prefs(); store && m_source)
        RecentSearches::clear(*store, m_source->id, profileId());
    // The list on screen is emptied even when the store cannot be reached.
    m_recents.clear();
    showRows();
}

void SearchScreen::runRecent(const QString &text)
{
    // Blocks textChanged, so the debounce timers are not started for a text that is applied at
    // once below. The clear button, normally updated by that signal, is therefore set by hand.
    const QSignalBlocker quiet(m_field);
    m_field->setText(text);
    m_field->setCursorPosition(int(text.size()));
    m_clear->setVisible(!text.isEmpty());
    // The text may refer to a row of the model, and this call replaces those rows, so it must not
    // be read afterwards.
    setQuery(text);
    m_field->setFocus();
}

void SearchScreen::activateRow(int row)
{
    // Also catches -1, the row of an invalid current index when Enter is pressed with no row
    // current.
    if (row < 0 || row >= m_model->rows().size())
        return;
    const ResultRow &entry = m_model->rows().at(row);
    if (entry.kind == ResultRowKind::recent)
        return runRecent(entry.title);
    if (entry.kind == ResultRowKind::hit && entry.hitIndex >= 0 && entry.hitIndex < m_rowHits.size())
        choose(m_rowHits.at(entry.hitIndex));
}

// The order of the tests decides: a film from the source's own catalogue plays directly and must
// be tested before the general film case, which opens the detail page. Without a router nothing
// happens.
void SearchScreen::choose(const SearchHit &hit)
{
    Router *router = Router::of(this);
    if (!router)
        return;
    if (hit.channel)
        router->push(routes::play, *hit.channel);
    else if (hit.film && hit.ownCatalogue)
        playOwnFilm(hit);
    else if (hit.film)
        router->push(routes::movieDetail, MovieDetailKey{hit.provider, *hit.film});
    else if (hit.series)
        router->push(routes::seriesDetail, SeriesDetailKey{hit.provider, *hit.series});
}

void SearchScreen::playOwnFilm(const SearchHit &hit)
{
    // Building the address may throw; the user then sees a short message and the page stays open.
    // current_exception() has to be read inside the handler, where the exception is still active.
    try {
        const QString url = vodUrl(*hit.provider, *hit.film);
        if (Router *router = Router::of(this))
            router->push(routes::play, hit.film->toChannel(url));
    } catch (...) {
        showSnackBar(this, QStringLiteral("Play failed: ")
                               + failureWords(std::current_exception(),
                                              sourceFailure(hit.provider, QStringLiteral("this film"))));
    }
}

void SearchScreen::keyPressEvent(QKeyEvent *event)
{
    // Escape works in two steps: it first empties the field, and only with an empty field does it
    // leave the page.
    if (event->key() == Qt::Key_Escape) {
        if (!m_field->text().isEmpty()) {
            m_field->clear();
            setQuery(QString());
            m_field->setFocus();
        } else if (Router *router = Router::of(this); router && router->canPop()) {
            router->maybePop();
        }
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

// Watches key presses in the field and the list. Down moves from the field to the first row that
// can be chosen, and Enter in the list opens the current row; returning true keeps these keys from
// the widget itself. With no row to choose, Down stays with the field.
bool SearchScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_field && key->key() == Qt::Key_Down && m_model->firstChoosable() >= 0) {
        m_list->setFocus();
        m_list->setCurrentIndex(m_model->index(m_model->firstChoosable()));
        return true;
    }
    if (watched == m_list && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        activateRow(m_list->currentIndex().row());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
