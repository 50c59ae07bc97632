/*
 * Shows a series as one of three stacked views: a spinner, a message, or the page with its seasons
 * and episodes. The detail and the saved positions arrive separately, in whichever order; each
 * callback stores its value in a member, and showEpisodes() draws the list from both. A season
 * once chosen stays chosen when the detail is delivered again. The widgets are built before the
 * watching starts, because the callbacks write to them.
 */
#include "ui/screens/library/detail/series_detail_screen.h"

#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/catalogue_urls.h"
#include "ui/router/opening_focus.h"
#include "data/playback/playback_notifier.h"
#include "data/sources/source_failure.h"
#include "platform/images/image_loader.h"
#include "ui/models/loader_image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/cast_row.h"
#include "ui/screens/library/detail/clamped_label.h"
#include "ui/screens/library/detail/detail_bar_actions.h"
#include "ui/screens/library/detail/detail_rules.h"
#include "ui/screens/library/detail/episode_list.h"
#include "ui/screens/library/detail/series_header.h"
#include "ui/screens/library/detail/similar_rails.h"
#include "ui/screens/library/page_column.h"
#include "ui/screens/library/tmdb_poster.h"
#include "ui/theme/detail_tokens.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

SeriesDetailScreen::SeriesDetailScreen(ProviderContainer &container, SeriesDetailKey key, QWidget *parent,
                                       ImageSource *images)
    : TitleDetailPage(container, std::move(key), QStringLiteral("seriesDetailScreen"), parent, images)
{
    QVBoxLayout *layout = pageColumn(this);
    buildBar(layout);
    m_states = new QStackedWidget(this);
    auto *loading = new QWidget(m_states);
    auto *centre = new QVBoxLayout(loading);
    centre->addWidget(new Spinner(pageSpinner, loading), 0, Qt::AlignCenter);
    m_loading = loading;
    m_message = plainLabel(QString(), m_states);
    m_message->setObjectName(QStringLiteral("detailEmpty"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_content = pageScrollArea(QStringLiteral("detailScroll"), m_states);
    m_content->setWidget(buildContent());
    // The casts give the list one element type, without which the braces would not deduce.
    for (QWidget *state : {m_loading, static_cast<QWidget *>(m_message), static_cast<QWidget *>(m_content)})
        m_states->addWidget(state);
    layout->addWidget(m_states, 1);
    // The first episode: Enter plays it and the arrows walk the season.
    m_openingFocus = new OpeningFocus(this, [this]() -> QWidget * {
        // Null while the spinner or a message is showing, or while there are no rows, as there is
        // nothing to focus then.
        const QList<EpisodeRow *> rows = m_episodes->rows();
        return m_states->currentWidget() == m_content && !rows.isEmpty() ? rows.first() : nullptr;
    });
    // Comes last: the callbacks use the stack, the episode list and the opening focus, so all
    // three must exist should a value be delivered at once.
    watchProviders();
}

SeriesDetailScreen::~SeriesDetailScreen() = default;

void SeriesDetailScreen::buildBar(QVBoxLayout *layout)
{
    const SeriesItem &series = m_key.series;
    auto *title = new ClampedLabel(1);
    title->setObjectName(QStringLiteral("pageTitle"));
    setTextRole(title, TextRole::Title);
    title->setFullText(series.title);
    auto *bar = new PageBar(title, this);
    // The key's provider id goes into the share link; the series' own id stands in when the key
    // has none.
    const QString providerId = m_key.providerId().isEmpty() ? series.providerId : m_key.providerId();
    m_actions = new DetailBarActions(m_watch.container(),
                                     DetailTitle{m_key.provider, series.id, series.nativeId, series.isFavorite,
                                                 seriesShareLink(providerId, series.nativeId),
                                                 WatchlistTitle{WatchlistTitleKind::show, series.title, series.year}},
                                     bar);
    bar->addAction(m_actions);
    bar->setContentsMargins(space4, space2, space4, space2);
    layout->addWidget(bar);
}

// Needs m_content to exist already, since the page is created as its child. The rows are stacked
// from top to bottom in the order they are added.
QWidget *SeriesDetailScreen::buildContent()
{
    const SeriesItem &series = m_key.series;
    auto *page = new QWidget(m_content);
    page->setObjectName(QStringLiteral("detailPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, space6);
    column->setSpacing(space2);
    m_header = new SeriesHeader(m_watch.container(), m_loader, series, page);
    column->addWidget(m_header);
    // The router is looked up at the click, and without one the click does nothing.
    m_cast = new CastRow(series.cast, [this](const CastMember &member) {
        if (Router *router = Router::of(this))
            router->push(routes::person, member.name);
    }, m_loader, page);
    m_cast->setVisible(!series.cast.isEmpty());
    column->addWidget(m_cast);
    m_chipRow = new QWidget(page);
    m_chipRow->setObjectName(QStringLiteral("seasonChips"));
    m_chipRow->setFixedHeight(seasonChipsHeight);
    m_chipLayout = new QHBoxLayout(m_chipRow);
    m_chipLayout->setContentsMargins(space4, 0, space4, 0);
    m_chipLayout->setSpacing(space2);
    // Keeps the chips to the left. It must stay the last item of the layout, because showSeasons()
    // inserts each chip just before it.
    m_chipLayout->addStretch(1);
    column->addWidget(m_chipRow);
    m_episodes = new EpisodeList([this](const Episode &episode) { play(episode); }, page);
    column->addWidget(m_episodes);
    m_similar = new SimilarSeriesRail(m_watch.container(), m_posters, m_key.provider, series.nativeId,
                                      [this](const SeriesItem &other) { openSeries(other); }, page);
    m_similar->setContentsMargins(space4, 0, space4, 0);
    column->addWidget(m_similar);
    column->addStretch(1);
    return page;
}

void SeriesDetailScreen::watchProviders()
{
    // The status and the error words are replaced on each delivery, but the detail only when there
    // is a value, so a reload or a failure leaves the last one in m_detail.
    m_watch(seriesDetailProvider(m_key), [this](const AsyncValue<SeriesDetail> &detail) {
        m_status = detail.status();
        m_error = detail.errorWords(sourceFailure(m_key.provider, QStringLiteral("this series")));
        if (const SeriesDetail *value = detail.valueOrNull())
            m_detail = *value;
        showDetail();
    });
    m_watch(playbackProvider, [this](const AsyncValue<PlaybackPositions> &positions) {
        // Without a value this becomes an empty map, and the episodes are then listed without
        // saved positions. If the detail has not come yet, showEpisodes() returns early and
        // showDetail() calls it again later.
        m_saved = positions.valueOr({});
        showEpisodes();
    });
}

// Defined here because the header merely declares QStackedWidget, and the call needs the full
// class.
QWidget *SeriesDetailScreen::currentView() const
{
    return m_states->currentWidget();
}

// Likewise, turning a QScrollArea pointer into a QWidget pointer needs the full class. Equal to
// currentView() when the episodes are on show.
QWidget *SeriesDetailScreen::contentView() const
{
    return m_content;
}

// Loading and errors are tested before the detail, so an older detail still held in m_detail does
// not hide them.
void SeriesDetailScreen::showDetail()
{
    if (m_status == AsyncStatus::Loading) {
        m_states->setCurrentWidget(m_loading);
        return;
    }
    if (m_status == AsyncStatus::Error) {
        m_message->setText(QStringLiteral("Failed: ") + m_error);
        m_states->setCurrentWidget(m_message);
        return;
    }
    // Must come before the seasons are read: first() on an empty list is not allowed.
    if (m_detail.isEmpty()) {
        m_message->setText(QStringLiteral("No episodes available."));
        m_states->setCurrentWidget(m_message);
        return;
    }
    const QList<int> seasons = ascendingSeasons(m_detail);
    // Set on the first detail alone, to the lowest season; later deliveries keep the user's
    // choice.
    if (!m_season)
        m_season = seasons.first();
    showSeasons();
    showEpisodes();
    m_states->setCurrentWidget(m_content);
    // After the switch to the content, since the focus target is null while another view is
    // current.
    m_openingFocus->settle();
}

void SeriesDetailScreen::showSeasons()
{
    // Deleting a button also takes it out of its layout and its parent, so the stretch is all that
    // remains before the new chips go in.
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const int season : ascendingSeasons(m_detail)) {
        auto *chip = new QPushButton(QStringLiteral("Season ") + QString::number(season), m_chipRow);
        chip->setObjectName(QStringLiteral("seasonChip"));
        chip->setCheckable(true);
        chip->setChecked(m_season == season);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, season] { selectSeason(season); });
        // With two chips and the stretch the count is 3, so the third chip goes in at index 2 and
        // the stretch moves to 3.
        m_chipLayout->insertWidget(m_chipLayout->count() - 1, chip);
        m_chips.append(chip);
    }
}

// Re-checks the chips there are and does not call showSeasons(), which would delete the very
// button whose click is still being handled.
void SeriesDetailScreen::selectSeason(int season)
{
    m_season = season;
    const QString label = QStringLiteral("Season ") + QString::number(season);
    // A click toggles a checkable button, so clicking the chosen season would uncheck it; this
    // loop checks it again. The label must be built just as in showSeasons(), as the texts are
    // compared.
    for (QPushButton *chip : m_chips)
        chip->setChecked(chip->text() == label);
    showEpisodes();
}

// Called for new details, new positions and a new season. It does nothing until there is both a
// season and a detail.
void SeriesDetailScreen::showEpisodes()
{
    if (!m_season || m_detail.isEmpty())
        return;
    const QString providerId = m_key.providerId();
    // The next episode is worked out from the whole detail, not from the chosen season alone, so
    // it may lie in a season that is not on show.
    m_episodes->setEpisodes(m_detail.episodes(*m_season), m_saved, computeNextUp(m_detail, m_saved, providerId),
                            providerId);
}

void SeriesDetailScreen::play(const Episode &episode)
{
    Router *router = Router::of(this);
    // The channel is built from the provider, which is dereferenced below, so without one nothing
    // plays.
    if (!router || !m_key.provider)
        return;
    router->push(routes::play, episodeChannel(*m_key.provider, m_key.series, episode));
}

// The provider is carried over, because the rail asked that same provider for its similar series.
void SeriesDetailScreen::openSeries(const SeriesItem &series)
{
    // In this page's place, so going back skips it.
    if (Router *router = Router::of(this))
        router->replace(routes::seriesDetail, SeriesDetailKey{m_key.provider, series});
}

}  // namespace velmora
