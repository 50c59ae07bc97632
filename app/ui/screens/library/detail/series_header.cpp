/*
 * Fills the top of the page from the series record at once, then completes it when the TMDB lookup
 * answers. The backdrop comes from TMDB alone; the poster and the overview are taken from there
 * only if the record has none. The poster and the facts sit in a row layout, while the backdrop is
 * outside it and is sized by hand to lie behind them.
 */
#include "ui/screens/library/detail/series_header.h"

#include "data/tmdb/tmdb_repo.h"
#include "ui/screens/library/cast_row.h"
#include "ui/screens/library/detail/backdrop_view.h"
#include "ui/screens/library/detail/clamped_label.h"
#include "ui/screens/library/detail/detail_poster.h"
#include "ui/screens/library/detail/detail_rules.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/detail_tokens.h"
#include "ui/theme/poster_look.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

SeriesHeader::SeriesHeader(ProviderContainer &container, std::shared_ptr<ImageLoader> images, SeriesItem series,
                           QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_series(std::move(series))
    , m_backdrop(new BackdropView(images, BackdropView::Shade::toDark, this))
    , m_poster(new DetailPoster(images, QSize(seriesPosterWidth, seriesPosterHeight), this))
{
    setObjectName(QStringLiteral("seriesHeader"));
    setFixedHeight(seriesHeaderHeight);
    // White on the artwork in both themes.
    setPalette(themeFor(ThemeMode::Dark).palette());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space6, space4, space6, space4);
    row->setSpacing(space4);
    // Added even when the record has no poster: a hidden widget takes no room in the row, and
    // showTmdb() can still reveal it in this place.
    row->addWidget(m_poster, 0, Qt::AlignBottom);
    if (const auto poster = nonEmptyText(m_series.poster))
        m_poster->setSource(QUrl(*poster));
    else
        m_poster->hide();
    // Must come before the watch below, as showTmdb() writes to the overview label created here.
    row->addWidget(buildFacts(), 1, Qt::AlignBottom);
    // A lookup that is loading or has failed counts as one that found nothing.
    m_watch(tmdbLookupProvider(seriesLookup(m_series)), [this](const AsyncValue<std::optional<TmdbResult>> &result) {
        showTmdb(result.valueOr(std::nullopt));
    });
}

QWidget *SeriesHeader::buildFacts()
{
    auto *facts = new QWidget(this);
    auto *column = new QVBoxLayout(facts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space1);
    auto *title = new ClampedLabel(seriesTitleLines, facts);
    title->setObjectName(QStringLiteral("seriesTitle"));
    title->setFullText(m_series.title);
    column->addWidget(title);
    auto *line = new QHBoxLayout;
    line->setSpacing(space2);
    // An empty year or rating is treated like an absent one, so no blank label takes up space in
    // the line.
    if (const auto year = nonEmptyText(m_series.year)) {
        QLabel *label = plainLabel(*year, facts);
        label->setObjectName(QStringLiteral("seriesFacts"));
        line->addWidget(label);
    }
    if (const auto rating = nonEmptyText(m_series.rating)) {
        line->addWidget(new LineIconLabel(LineGlyph::star, iconInField,
                                          [](const QWidget *) { return QColor::fromRgba(poster_look::star); }, facts));
        QLabel *label = plainLabel(*rating, facts);
        label->setObjectName(QStringLiteral("seriesFacts"));
        line->addWidget(label);
    }
    // An absent count and a count of zero both leave the badge out; 3 gives "3 unwatched".
    if (m_series.unplayedCount && *m_series.unplayedCount > 0) {
        QLabel *badge = plainLabel(QString::number(*m_series.unplayedCount) + QStringLiteral(" unwatched"), facts);
        badge->setObjectName(QStringLiteral("unwatchedBadge"));
        line->addWidget(badge);
    }
    line->addStretch(1);
    column->addLayout(line);
    if (!m_series.genres.isEmpty())
        column->addWidget(new GenrePills(m_series.genres, facts));
    // Created even without a plot, and hidden then, so that showTmdb() has a label to fill.
    m_overview = new ClampedLabel(seriesOverviewLines, facts);
    m_overview->setObjectName(QStringLiteral("seriesOverview"));
    m_overview->setFullText(nonEmptyText(m_series.plot).value_or(QString()));
    m_overview->setVisible(!m_overview->fullText().isEmpty());
    column->addWidget(m_overview);
    return facts;
}

// Runs for each state of the lookup, so it must also undo what an earlier result set: without a
// result the backdrop gets an empty URL, and a borrowed poster or overview is hidden again.
void SeriesHeader::showTmdb(const std::optional<TmdbResult> &result)
{
    const std::optional<QString> backdrop = result ? result->backdropUrl() : std::nullopt;
    m_backdrop->setSource(backdrop ? QUrl(*backdrop) : QUrl());
    // The same test as in the constructor, so the record's own poster is not replaced. The plot
    // below follows the same rule.
    if (!nonEmptyText(m_series.poster)) {
        const std::optional<QString> poster = result ? result->posterUrl() : std::nullopt;
        m_poster->setSource(poster ? QUrl(*poster) : QUrl());
        m_poster->setVisible(poster.has_value());
    }
    if (!nonEmptyText(m_series.plot)) {
        const QString overview = result ? result->overview.value_or(QString()) : QString();
        m_overview->setFullText(overview);
        m_overview->setVisible(!overview.isEmpty());
    }
}

void SeriesHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the backdrop, so it would keep its old size without this. Lowering it
    // keeps it beneath the poster and the facts, which share its parent.
    m_backdrop->setGeometry(rect());
    m_backdrop->lower();
}

}  // namespace velmora
