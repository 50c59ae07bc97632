/*
 * Lays out a film's page from the item in its key, then fills in what arrives later. The
 * constructor builds the scrolling page, pins the bar over it, and only then starts the watches,
 * whose callbacks write to those widgets. TMDB supplies the backdrop and fills gaps the catalogue
 * left, while saved positions settle m_resumeMs, which the buttons, the poster's progress and
 * play() all go by. Leaving for the player, a person or another film goes through the router found
 * from this widget, and nothing happens when there is none.
 */
#include "ui/screens/library/detail/movie_detail_screen.h"

#include "data/catalogue/catalogue_urls.h"
#include "data/playback/playback_notifier.h"
#include "data/sources/source_failure.h"
#include "data/tmdb/tmdb_repo.h"
#include "platform/failure_text.h"
#include "platform/images/image_loader.h"
#include "ui/models/loader_image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/cast_row.h"
#include "ui/screens/library/detail/backdrop_view.h"
#include "ui/screens/library/detail/clamped_label.h"
#include "ui/screens/library/detail/detail_bar_actions.h"
#include "ui/screens/library/detail/detail_poster.h"
#include "ui/screens/library/detail/detail_rules.h"
#include "ui/screens/library/detail/download_button.h"
#include "ui/screens/library/detail/extras_rail.h"
#include "ui/screens/library/detail/similar_rails.h"
#include "ui/screens/library/duration_text.h"
#include "ui/screens/library/page_column.h"
#include "ui/screens/library/tmdb_poster.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/detail_tokens.h"
#include "ui/theme/poster_look.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

// A 2:3 poster: 200 wide gives 300 high. Multiplying first keeps the whole-number division from
// losing the half.
constexpr int kPosterHeight = detailPosterWidth * 3 / 2;
// How far the facts row reaches up into the artwork.
constexpr int kFactsTop = detailHeaderHeight / 2;

// The pinned bar: clear over the artwork, shaded once the header has scrolled under it.
class ShadedBar : public QWidget
{
public:
    explicit ShadedBar(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("detailBar"));
        // Over the artwork in both themes: its glyphs and title stay light.
        setPalette(themeFor(ThemeMode::Dark).palette());
    }
    // Once the header is scrolled away the shade stays at exactly 1, so the check spares a repaint
    // on every further scroll step.
    void setShade(double shade)
    {
        if (shade == m_shade)
            return;
        m_shade = shade;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_shade <= 0)
            return;
        QPainter painter(this);
        QColor fill = QColor::fromRgba(detailArtworkShade);
        // Scales the colour's own alpha instead of replacing it: an alpha of 0.8 at shade 0.5
        // paints at 0.4, and the bar never gets denser than the colour itself.
        fill.setAlphaF(fill.alphaF() * m_shade);
        painter.fillRect(rect(), fill);
    }

private:
    double m_shade = 0;
};

// The artwork fills the top of the page behind the facts row.
class ArtworkTop : public QWidget
{
public:
    // Takes over a backdrop made without a parent, so it is deleted with this widget. Lowering it
    // puts the poster and facts in front.
    ArtworkTop(BackdropView *backdrop, QWidget *parent)
        : QWidget(parent)
        , m_backdrop(backdrop)
    {
        setObjectName(QStringLiteral("detailTop"));
        m_backdrop->setParent(this);
        m_backdrop->lower();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The backdrop is outside the layout and has to be sized by hand. Its height is fixed, so
        // a facts row taller than the header runs on below the artwork.
        m_backdrop->setGeometry(0, 0, width(), detailHeaderHeight);
    }

private:
    BackdropView *m_backdrop;
};

// Joins only the parts that exist, so a film with just a year shows no stray separator and one
// with neither part gives an empty text.
QString factsText(const VodItem &film)
{
    QStringList parts;
    if (film.year && !film.year->isEmpty())
        parts << *film.year;
    if (const QString runtime = formatRuntime(film.durationMs); !runtime.isEmpty())
        parts << runtime;
    return parts.join(QStringLiteral("  \u00b7  "));
}


}  // namespace

MovieDetailScreen::MovieDetailScreen(ProviderContainer &container, MovieDetailKey key, QWidget *parent,
                                     ImageSource *images)
    : TitleDetailPage(container, std::move(key), QStringLiteral("movieDetailScreen"), parent, images)
{
    QVBoxLayout *layout = pageColumn(this);
    m_scroll = pageScrollArea(QStringLiteral("detailScroll"), this);
    auto *page = new QWidget(m_scroll);
    page->setObjectName(QStringLiteral("detailPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, space6);
    column->setSpacing(space4);
    column->addWidget(buildTop(page));
    buildRails(column, page);
    column->addStretch(1);
    m_scroll->setWidget(page);
    layout->addWidget(m_scroll);
    // The bar is a child of the screen, not of the scrolled page, which is what keeps it in place.
    // It must exist before the next line, since collapseBar uses it.
    buildBar();
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &MovieDetailScreen::collapseBar);
    // Last, because a watch may report at once and its callback needs the finished page.
    watchProviders();
}

MovieDetailScreen::~MovieDetailScreen() = default;

QWidget *MovieDetailScreen::buildTop(QWidget *parent)
{
    // Made without a parent on purpose: ArtworkTop adopts it on the next line.
    m_backdrop = new BackdropView(m_loader, BackdropView::Shade::toPage);
    m_top = new ArtworkTop(m_backdrop, parent);
    auto *row = new QHBoxLayout(m_top);
    row->setContentsMargins(space6, kFactsTop, space6, 0);
    row->setSpacing(space6);
    m_poster = new DetailPoster(m_loader, QSize(detailPosterWidth, kPosterHeight), m_top);
    // The catalogue's poster comes first. When it is missing the poster waits for showTmdb.
    if (const auto poster = nonEmptyText(m_key.item.poster))
        m_poster->setSource(QUrl(*poster));
    row->addWidget(m_poster, 0, Qt::AlignTop);
    row->addWidget(buildFacts(m_top), 1);
    return m_top;
}

QWidget *MovieDetailScreen::buildFacts(QWidget *parent)
{
    const VodItem &film = m_key.item;
    auto *facts = new QWidget(parent);
    auto *column = new QVBoxLayout(facts);
    // Starts the text a third of the way down the poster, 100 pixels for a poster 300 high.
    column->setContentsMargins(0, kPosterHeight / 3, 0, 0);
    column->setSpacing(space2);
    m_title = new ClampedLabel(detailTitleLines, facts);
    m_title->setObjectName(QStringLiteral("detailTitle"));
    m_title->setFullText(film.title);
    column->addWidget(m_title);
    // The tagline and the rating come from the catalogue alone, so their widgets are made only
    // when there is text. Nothing fills them in later.
    if (const auto tagline = nonEmptyText(film.tagline)) {
        QLabel *line = plainLabel(*tagline, facts);
        line->setObjectName(QStringLiteral("detailTagline"));
        line->setWordWrap(true);
        column->addWidget(line);
    }
    auto *info = new QHBoxLayout;
    info->setSpacing(space2);
    m_facts = plainLabel(factsText(film), facts);
    m_facts->setObjectName(QStringLiteral("detailFacts"));
    info->addWidget(m_facts);
    if (const auto rating = nonEmptyText(film.rating)) {
        info->addWidget(new LineIconLabel(LineGlyph::star, iconInField,
                                          [](const QWidget *) { return QColor::fromRgba(poster_look::star); }, facts));
        QLabel *score = plainLabel(*rating, facts);
        score->setObjectName(QStringLiteral("detailFacts"));
        info->addWidget(score);
    }
    info->addStretch(1);
    column->addLayout(info);
    column->addWidget(new GenrePills(film.genres, facts));
    column->addWidget(buildButtons(facts));
    // Empty until showResume has a remaining time to put here.
    m_remaining = plainLabel(QString(), facts);
    m_remaining->setObjectName(QStringLiteral("detailRemaining"));
    column->addWidget(m_remaining);
    column->addStretch(1);
    return facts;
}

QWidget *MovieDetailScreen::buildButtons(QWidget *parent)
{
    auto *buttons = new QWidget(parent);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, space2, 0, 0);
    row->setSpacing(space2);
    m_play = new QPushButton(QStringLiteral("PLAY"), buttons);
    m_play->setObjectName(QStringLiteral("detailPlay"));
    m_play->setCursor(Qt::PointingHandCursor);
    // Starts from the resume point if there is one. The same button serves for PLAY and RESUME;
    // showResume changes only its text and icon.
    connect(m_play, &QPushButton::clicked, this, [this] { play(true); });
    m_restart = new QPushButton(QStringLiteral("Restart"), buttons);
    m_restart->setObjectName(QStringLiteral("detailRestart"));
    m_restart->setFlat(true);
    m_restart->setCursor(Qt::PointingHandCursor);
    m_restart->setIcon(lineIcon(LineGlyph::replay, activeTheme().scheme.primary));
    // Hidden until showResume finds a point worth resuming, as there is nothing to restart before
    // that.
    m_restart->hide();
    connect(m_restart, &QPushButton::clicked, this, [this] { m_watch.runQuietly(restart()); });
    m_download = new DownloadButton(m_watch.container(), m_key.provider, m_key.item, buttons);
    row->addWidget(m_play);
    row->addWidget(m_restart);
    row->addWidget(m_download);
    row->addStretch(1);
    return buttons;
}

void MovieDetailScreen::buildRails(QVBoxLayout *column, QWidget *parent)
{
    const VodItem &film = m_key.item;
    // Made even without a plot, because showTmdb may supply the text later. While empty it is
    // hidden, and the layout then spends no spacing on it.
    m_overview = plainLabel(nonEmptyText(film.plot).value_or(QString()), parent);
    m_overview->setObjectName(QStringLiteral("detailOverview"));
    m_overview->setWordWrap(true);
    m_overview->setContentsMargins(space6, 0, space6, 0);
    m_overview->setVisible(!m_overview->text().isEmpty());
    column->addWidget(m_overview);
    // Only the member's name is passed on to the person page. The router is looked up at the
    // click, not when the page is built.
    column->addWidget(new CastRow(film.cast, [this](const CastMember &member) {
        if (Router *router = Router::of(this))
            router->push(routes::person, member.name);
    }, m_loader, parent));
    const QString nativeId = film.nativeId;
    // An extra plays as a channel built from the provider's id and the extra itself. The provider
    // can be null here, so it is tested before its id is read.
    m_extras = new ExtrasRail(m_watch.container(), m_loader, m_key.provider, nativeId, [this](const ExtraItem &extra) {
        if (Router *router = Router::of(this))
            router->push(routes::play, extraChannel(m_key.provider ? m_key.provider->id : QString(), extra));
    }, parent);
    m_extras->setContentsMargins(space4, 0, space4, 0);
    column->addWidget(m_extras);
    // Shares m_posters with the page's other poster users and opens a chosen film in place of this
    // one, through openFilm.
    m_similar = new SimilarMoviesRail(m_watch.container(), m_posters, m_key.provider, nativeId,
                                      [this](const VodItem &other) { openFilm(other); }, parent);
    m_similar->setContentsMargins(space4, 0, space4, 0);
    column->addWidget(m_similar);
}

void MovieDetailScreen::buildBar()
{
    m_barFrame = new ShadedBar(this);
    auto *row = new QHBoxLayout(m_barFrame);
    row->setContentsMargins(space2, 0, space2, 0);
    auto *title = new ClampedLabel(1);
    title->setObjectName(QStringLiteral("detailBarTitle"));
    title->setFullText(m_key.item.title);
    m_barTitle = title;
    m_bar = new PageBar(m_barTitle, m_barFrame);
    // Hidden while the large title is in view; collapseBar shows it once the header is gone.
    m_barTitle->hide();
    const VodItem &film = m_key.item;
    // The share link falls back on the provider id stored in the film when the key carries no
    // provider.
    m_actions = new DetailBarActions(
        m_watch.container(),
        DetailTitle{m_key.provider, film.id, film.nativeId, film.isFavorite,
                    filmShareLink(m_key.provider ? m_key.provider->id : film.providerId, film.nativeId),
                    WatchlistTitle{WatchlistTitleKind::movie, film.title, film.year}},
        m_bar);
    m_bar->addAction(m_actions);
    // The bar stands on the artwork, dark in both themes.
    const QColor onArtwork = QColor::fromRgba(detailOnArtwork);
    m_actions->setGlyphColour(onArtwork);
    // The cast gives null when the back button is of another type, and its glyph is then left
    // alone.
    if (auto *back = qobject_cast<IconButton *>(m_bar->backButton()))
        back->setGlyph(LineGlyph::back, onArtwork);
    row->addWidget(m_bar);
    // A first placement only. The bar is in no layout, so resizeEvent sets the geometry again with
    // each new size.
    m_barFrame->setGeometry(0, 0, width(), detailBarHeight);
    m_barFrame->raise();
}

void MovieDetailScreen::watchProviders()
{
    // Loading and failure both come through as no result, so showTmdb also runs without one and
    // must cope with that.
    m_watch(tmdbLookupProvider(filmLookup(m_key.item)), [this](const AsyncValue<std::optional<TmdbResult>> &result) {
        showTmdb(result.valueOr(std::nullopt));
    });
    m_watch(playbackProvider, [this](const AsyncValue<PlaybackPositions> &positions) {
        std::optional<PlaybackPosition> saved;
        // The pointer is null until positions are there. The key is tested first because value()
        // returns a default position for a missing film, which would pass for a saved one.
        if (const PlaybackPositions *map = positions.valueOrNull(); map && map->contains(m_key.item.id))
            saved = map->value(m_key.item.id);
        // Called even with nothing saved, since the film itself may carry a resume point.
        showResume(saved);
    });
}

// Runs again for each change of the lookup and sets every field it governs each time, so a result
// that goes away clears what it had put there.
void MovieDetailScreen::showTmdb(const std::optional<TmdbResult> &result)
{
    const std::optional<QString> backdrop = result ? result->backdropUrl() : std::nullopt;
    m_backdrop->setSource(backdrop ? QUrl(*backdrop) : QUrl());
    // The catalogue's own poster is never overwritten. The plot below follows the same rule.
    if (!nonEmptyText(m_key.item.poster)) {
        const std::optional<QString> poster = result ? result->posterUrl() : std::nullopt;
        m_poster->setSource(poster ? QUrl(*poster) : QUrl());
    }
    if (!nonEmptyText(m_key.item.plot)) {
        const QString overview = result ? result->overview.value_or(QString()) : QString();
        m_overview->setText(overview);
        m_overview->setVisible(!overview.isEmpty());
    }
}

// One test, showsResume, decides the button's text and icon, Restart and the remaining time, so
// they cannot disagree. play() applies the same test to m_resumeMs, so a button that says RESUME
// does start there.
void MovieDetailScreen::showResume(const std::optional<PlaybackPosition> &saved)
{
    const VodItem &film = m_key.item;
    m_resumeMs = filmResumePoint(film, saved);
    const bool resume = showsResume(m_resumeMs);
    m_play->setText(resume ? QStringLiteral("RESUME") : QStringLiteral("PLAY"));
    m_play->setIcon(lineIcon(resume ? LineGlyph::playCircle : LineGlyph::play, activeTheme().scheme.onPrimary));
    m_restart->setVisible(resume);
    // Set whatever the test said, so the poster's progress depends on resumeFraction alone.
    m_poster->setProgress(resumeFraction(m_resumeMs, film.durationMs));
    const QString remaining = resume ? formatRemaining(m_resumeMs, film.durationMs) : QString();
    m_remaining->setText(remaining);
    m_remaining->setVisible(!remaining.isEmpty());
}

void MovieDetailScreen::collapseBar(int scrolled)
{
    // Runs from 0 to 1 while the header's lower edge travels up to the bar's. With a header of 400
    // and a bar of 50, scrolling 175 gives 0.5, and 350 or more gives 1.
    const double shade = std::clamp(double(scrolled) / double(detailHeaderHeight - detailBarHeight), 0.0, 1.0);
    // The cast relies on buildBar making m_barFrame a ShadedBar.
    static_cast<ShadedBar *>(m_barFrame)->setShade(shade);
    // The clamp returns exactly 1.0 at its upper end, so this comparison does come true.
    m_barTitle->setVisible(shade >= 1.0);
}

void MovieDetailScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Clear of the page's scroll bar, so the bar never covers it.
    const int scrollBar = m_scroll->verticalScrollBar()->isVisible() ? m_scroll->verticalScrollBar()->width() : 0;
    m_barFrame->setGeometry(0, 0, width() - scrollBar, detailBarHeight);
    // At most half the page, so a long title leaves room for the back button and the actions.
    m_barTitle->setMaximumWidth(std::max(0, width() / 2));
}

// Builds the stream's channel and hands it to the player page. Without a router or a provider it
// returns silently, while a failure to build the address is told in a snack bar and leaves the
// user on this page. With fromResume false, m_resumeMs is ignored.
void MovieDetailScreen::play(bool fromResume)
{
    Router *router = Router::of(this);
    if (!router || !m_key.provider)
        return;
    Channel channel;
    try {
        channel = m_key.item.toChannel(vodUrl(*m_key.provider, m_key.item));
    } catch (...) {
        // current_exception() holds the failure only inside this handler, so the words are made
        // here.
        showSnackBar(this, QStringLiteral("Could not start stream: ")
                               + failureWords(std::current_exception(),
                                              sourceFailure(m_key.provider, QStringLiteral("this film"))));
        return;
    }
    // A resume point the server reported starts playback there when nothing is saved here.
    if (fromResume && showsResume(m_resumeMs))
        channel.startMs = m_resumeMs;
    // Pushed on top, so going back from the player returns to this page.
    router->push(routes::play, channel);
}

// Forgets the saved position, then plays from the start. It passes false because m_resumeMs can
// still hold a point afterwards: one that came with the film is not touched by the clearing.
QCoro::Task<> MovieDetailScreen::restart()
{
    // The page may be closed while the clearing is awaited. The guarded pointer then turns null,
    // and no member may be used after that.
    const QPointer<MovieDetailScreen> self(this);
    // Awaited before playing, so the old position is gone when the player opens. If the clearing
    // throws, playback does not start.
    co_await m_watch.notifier(playbackProvider)->clear(m_key.item.id);
    if (self)
        play(false);
}

// The new key pairs the other film with this page's provider.
void MovieDetailScreen::openFilm(const VodItem &film)
{
    // In this page's place, so going back skips it.
    if (Router *router = Router::of(this))
        router->replace(routes::movieDetail, MovieDetailKey{m_key.provider, film});
}

}  // namespace velmora
