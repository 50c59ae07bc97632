/*
 * Turns catalogue lists, the watching list and the rating cap into what the hub shows: hero
 * slides, daily picks, genre rails, poster lists, recent channels and the titles for its generated
 * texts. The results follow from the arguments, with even the day passed in, so equal input gives
 * equal output. Builders that take both a cap and a limit apply the cap first or count only
 * allowed titles, so barred ones use up no places. Order carries meaning throughout: earlier
 * entries win where a limit or a duplicate decides.
 */
#include "ui/screens/home/hub_derivations.h"

#include "data/catalogue/catalogue_urls.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

// joinMeta writes this between parts and backdropTitle cuts at it, spaces included.
const QString kMetaDot = QStringLiteral(" \u00b7 ");

// Absent parts leave no stray separator: a year of 1999, no genre and a rating of 7.1 give "1999 ·
// 7.1". A part that is present but empty still counts as a part.
QString joinMeta(std::initializer_list<std::optional<QString>> parts)
{
    QStringList present;
    for (const std::optional<QString> &part : parts)
        if (part)
            present << *part;
    return present.join(kMetaDot);
}

std::optional<QString> firstGenre(const QList<QString> &values)
{
    return values.isEmpty() ? std::nullopt : std::optional<QString>(values.first());
}

// The caller must pass the genre already in lower case, since only the list's side is lowered
// here.
bool listsGenre(const QList<QString> &genres, const QString &lowered)
{
    return std::any_of(genres.begin(), genres.end(), [&](const QString &g) { return g.toLower() == lowered; });
}

}  // namespace

HubTarget filmPage(const MovieEntry &film)
{
    return MovieDetailKey{film.provider, film.item};
}

HubTarget seriesPage(const SeriesEntry &series)
{
    return SeriesDetailKey{series.provider, series.item};
}

HubTarget playFilm(const MovieEntry &film)
{
    // The stream address needs a provider, so without one the play button leads to the film's
    // page.
    if (!film.provider)
        return filmPage(film);
    return film.item.toChannel(vodUrl(*film.provider, film.item));
}

// The film's page is used only for an item of the movie kind that carries its film. Otherwise a
// series, if present, decides, and an item with neither gives a default target.
HubTarget continuePage(const ContinueItem &item)
{
    if (item.kind == ContinueKind::movie && item.movie)
        return MovieDetailKey{item.provider, *item.movie};
    if (item.series)
        return SeriesDetailKey{item.provider, *item.series};
    return {};
}

// Playing needs the provider plus the film, or the provider plus both series and episode. If a
// piece is missing, the item opens its page instead of playing.
HubTarget resumeContinue(const ContinueItem &item)
{
    if (item.kind == ContinueKind::movie && item.movie && item.provider)
        return item.movie->toChannel(vodUrl(*item.provider, *item.movie));
    if (item.episode && item.series && item.provider)
        return episodeChannel(*item.provider, *item.series, *item.episode);
    return continuePage(item);
}

// Cuts a full date down to its year, "2019-03-01" to "2019". Text shorter than four characters
// gives nothing; the characters are not checked for being digits.
std::optional<QString> shortYear(const std::optional<QString> &year)
{
    if (!year || year->size() < 4)
        return std::nullopt;
    return year->left(4);
}

// Counts whole minutes, rounded down, with a missing position taken as the start. A duration of
// 5,400,000 ms at position 1,800,000 gives "60 min left". Less than a minute left, or a position
// past the end, gives no label.
std::optional<QString> remainingLabel(std::optional<qint64> durationMs, std::optional<qint64> positionMs)
{
    if (!durationMs || *durationMs < 1)
        return std::nullopt;
    const qint64 minutes = (*durationMs - positionMs.value_or(0)) / 60000;
    if (minutes < 1)
        return std::nullopt;
    return QString::number(minutes) + QStringLiteral(" min left");
}

HeroEntry continueEntry(const ContinueItem &item)
{
    return {.title = item.title,
            .meta = item.subtitle.value_or(QString()),
            .image = item.image,
            .progress = std::clamp(item.progress, 0.0, 1.0),
            .remaining = remainingLabel(item.durationMs, item.positionMs),
            .badge = QStringLiteral("CONTINUE WATCHING"),
            .play = resumeContinue(item),
            .details = continuePage(item)};
}

// Progress and remaining time are not set here, so they keep the defaults of HeroEntry.
HeroEntry movieEntry(const MovieEntry &film)
{
    const VodItem &item = film.item;
    return {.title = item.title,
            .meta = joinMeta({item.year, firstGenre(item.genres), item.rating}),
            .image = item.poster,
            .badge = QStringLiteral("FEATURED MOVIE"),
            .play = playFilm(film),
            .details = filmPage(film)};
}

// Play and details both open the series page, because no episode has been chosen at this point.
HeroEntry seriesEntry(const SeriesEntry &series)
{
    const SeriesItem &item = series.item;
    return {.title = item.title,
            .meta = joinMeta({shortYear(item.year), firstGenre(item.genres), item.rating}),
            .image = item.poster,
            .badge = QStringLiteral("FEATURED SERIES"),
            .play = seriesPage(series),
            .details = seriesPage(series)};
}

// Fills the strip in order of priority: items being watched, then films, then series. Films can
// therefore take all the remaining places before a series is considered.
QList<HeroEntry> hubHeroSlides(const ContinueItems &watching, const MovieEntries &films, const SeriesEntries &series,
                            const RatingCap &cap)
{
    const ContinueItems allowed = cap.keep(watching);
    QList<HeroEntry> slides;
    for (qsizetype i = 0; i < std::min(allowed.size(), kHubContinueSlides); ++i)
        slides << continueEntry(allowed[i]);
    // Collects the titles of all allowed watched items, not just those that got a slide, so none
    // of them returns as a featured title. The comparison ignores case.
    QSet<QString> watched;
    for (const ContinueItem &item : allowed)
        watched.insert(item.title.toLower());
    const auto feature = [&](const auto &entries, auto entry) {
        // Only the first kHeroCandidates allowed entries are looked at. Those skipped as watched
        // are not replaced from further down the list.
        const auto candidates = cap.keep(entries).mid(0, kHeroCandidates);
        for (const auto &candidate : candidates) {
            if (slides.size() >= kHeroSlideLimit)
                return;
            if (!watched.contains(candidate.item.title.toLower()))
                slides << entry(candidate);
        }
    };
    feature(films, movieEntry);
    feature(series, seriesEntry);
    return slides;
}

QString backdropTitle(const QString &title)
{
    // Cuts at the first separator, so "Show · Part 1" gives "Show". A title without one is
    // returned whole.
    const qsizetype at = title.indexOf(kMetaDot);
    return at < 0 ? title : title.left(at);
}

// Maps each channel id to its position for quick lookup. The keys are views that do not own their
// bytes, so the storage behind the ids must live as long as the map.
LineupIndex indexLineup(const LineUp &channels)
{
    LineupIndex index;
    index.channels = channels;
    index.byId.reserve(channels.size());
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const QByteArrayView id = channels.idUtf8(i);
        // When an id occurs twice, the first channel keeps it.
        if (!index.byId.contains(id))
            index.byId.insert(id, i);
    }
    return index;
}

// Keeps the order of recentIds and takes each channel from the first line-up that has it. Ids
// found nowhere are dropped without counting towards the limit, and null line-ups are skipped.
QList<Channel> recentChannels(const QStringList &recentIds, const QList<const LineupIndex *> &lineups, qsizetype limit)
{
    QList<Channel> kept;
    for (const QString &id : recentIds) {
        if (kept.size() >= limit)
            break;
        // The lookups use a view of this array, so it has to stay alive through the inner loop.
        const QByteArray key = id.toUtf8();
        for (const LineupIndex *lineup : lineups) {
            const auto found = lineup ? lineup->byId.constFind(QByteArrayView(key))
                                      : QHash<QByteArrayView, qsizetype>::const_iterator();
            if (lineup && found != lineup->byId.cend()) {
                kept << lineup->channels[*found];
                break;
            }
        }
    }
    return kept;
}

// Keeps the first episode met for each series and drops the later ones, so the input order decides
// which remains. Items of other kinds pass through untouched.
ContinueItems onePerSeries(const ContinueItems &items)
{
    ContinueItems kept;
    QSet<QString> seen;
    for (const ContinueItem &item : items) {
        if (item.kind == ContinueKind::episode) {
            // The prefixes keep the two kinds of key apart: a series with the id "24" does not
            // hide an episode known only by the title "24".
            const QString series = item.series ? QStringLiteral("id:") + item.series->id : QStringLiteral("title:") + item.title;
            if (seen.contains(series))
                continue;
            seen.insert(series);
        }
        kept << item;
    }
    return kept;
}

HubTarget ForYouPick::open() const
{
    if (film)
        return MovieDetailKey{provider, *film};
    if (series)
        return SeriesDetailKey{provider, *series};
    return {};
}

// Without a maximum there are no picks. With one it must match this list exactly, apart from case,
// so "PG" qualifies and "PG-13" does not.
bool showsPicks(const RatingCap &cap)
{
    static const QSet<QString> children = {QStringLiteral("G"), QStringLiteral("PG"), QStringLiteral("TV-Y"),
                                           QStringLiteral("TV-Y7"), QStringLiteral("TV-G")};
    return cap.maximum() && children.contains(cap.maximum()->toUpper());
}

// Writes the date as one number, so 5 March 2024 gives 20240305 and each day has its own seed.
quint32 daySeed(QDate day)
{
    return quint32(day.year() * 10000 + day.month() * 100 + day.day());
}

// Gives an even draw from 0 to bound - 1; bound must not be zero. For a bound of 10 the limit is
// 4294967289, so the six draws above it are repeated and each remainder is equally likely. For a
// bound of 8 the outer remainder makes the correction 0, and nothing is repeated.
quint32 boundedDraw(std::mt19937 &generator, quint32 bound)
{
    // Draws below the last whole multiple of bound would favour the small results; they are drawn again.
    const quint32 limit = std::numeric_limits<quint32>::max() - (std::numeric_limits<quint32>::max() % bound + 1) % bound;
    quint32 draw = quint32(generator());
    while (draw > limit)
        draw = quint32(generator());
    return draw % bound;
}

QList<ForYouPick> pickedForYou(const MovieEntries &films, const SeriesEntries &series, const RatingCap &cap, QDate today)
{
    if (!showsPicks(cap))
        return {};
    QList<ForYouPick> picks;
    for (const MovieEntry &film : films)
        if (cap.allows(film))
            picks << ForYouPick{film.provider, film.item, std::nullopt};
    for (const SeriesEntry &show : series)
        if (cap.allows(show))
            picks << ForYouPick{show.provider, std::nullopt, show.item};
    // Shuffling before the cut gives the whole allowed catalogue a chance. The picks hold for the
    // day only while the lists and their order stay the same.
    shuffleWithSeed(picks, daySeed(today));
    return picks.mid(0, kPickLimit);
}

// Ranks genres by how many titles name them among their first two. Blank names are skipped, and a
// third genre does not move up in their place.
QList<std::pair<QString, int>> genreCounts(const MovieEntries &films, const SeriesEntries &series)
{
    QList<std::pair<QString, int>> counts;
    QHash<QString, qsizetype> places;
    const auto count = [&](const QList<QString> &genres) {
        for (const QString &genre : genres.mid(0, 2)) {
            const QString text = genre.trimmed();
            if (text.isEmpty())
                continue;
            auto at = places.constFind(text);
            if (at == places.cend()) {
                // The position is taken before the append, so it is the index the new pair is
                // about to get.
                at = places.insert(text, counts.size());
                counts.append({text, 0});
            }
            ++counts[*at].second;
        }
    };
    for (const MovieEntry &film : films)
        count(film.item.genres);
    for (const SeriesEntry &show : series)
        count(show.item.genres);
    // The stable sort leaves equal counts in the order the genres were first met, films before
    // series. The positions in places no longer hold after this.
    std::stable_sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return counts;
}

QList<GenreRailItems> genreRails(const MovieEntries &films, const SeriesEntries &series, const RatingCap &cap)
{
    QList<GenreRailItems> rails;
    // The genres are ranked before the cap is applied. One whose titles are all barred is dropped
    // below, and the next genre does not take its place.
    for (const auto &[genre, count] : genreCounts(films, series).mid(0, kGenreRails)) {
        GenreRailItems rail{genre, {}, {}};
        const QString lowered = genre.toLower();
        for (const MovieEntry &film : films)
            if (rail.films.size() < kGenreRailItems && listsGenre(film.item.genres, lowered) && cap.allows(film))
                rail.films << film;
        for (const SeriesEntry &show : series)
            if (rail.series.size() < kGenreRailItems && listsGenre(show.item.genres, lowered) && cap.allows(show))
                rail.series << show;
        if (!rail.films.isEmpty() || !rail.series.isEmpty())
            rails << rail;
    }
    return rails;
}

// Keeps the catalogue's order and leaves out missing and empty addresses, so each entry is an
// address that can be requested.
QStringList posterUrls(const MovieEntries &films, const RatingCap &cap)
{
    QStringList urls;
    for (const MovieEntry &film : films)
        if (film.item.poster && !film.item.poster->isEmpty() && cap.allows(film))
            urls << *film.item.poster;
    return urls;
}

QStringList posterUrls(const SeriesEntries &series, const RatingCap &cap)
{
    QStringList urls;
    for (const SeriesEntry &show : series)
        if (show.item.poster && !show.item.poster->isEmpty() && cap.allows(show))
            urls << *show.item.poster;
    return urls;
}

// For an episode the series title is preferred over the item's own, which serves only when neither
// series nor film is attached.
QString continueName(const ContinueItem &item)
{
    if (item.series)
        return item.series->title;
    if (item.movie)
        return item.movie->title;
    return item.title;
}

std::optional<TonightInputs> tonightInputs(const ContinueItems &watching, const MovieEntries &films,
                                           const SeriesEntries &series, const RatingCap &cap)
{
    const ContinueItems allowedWatching = cap.keep(watching);
    const MovieEntries allowedFilms = cap.keep(films);
    const SeriesEntries allowedSeries = cap.keep(series);
    // One list with something in it is enough; the others may stay empty in the result.
    if (allowedWatching.isEmpty() && allowedFilms.isEmpty() && allowedSeries.isEmpty())
        return std::nullopt;
    TonightInputs inputs;
    for (const ContinueItem &item : allowedWatching.mid(0, 5))
        inputs.continueTitles << continueName(item);
    // Up to eight films come first, then up to six series, so libraryTitles holds at most 14
    // names.
    for (const MovieEntry &film : allowedFilms.mid(0, 8))
        inputs.libraryTitles << film.item.title;
    for (const SeriesEntry &show : allowedSeries.mid(0, 6))
        inputs.libraryTitles << show.item.title;
    return inputs;
}

std::optional<BlurbInputs> latestMoviesBlurb(const ContinueItems &watching, const MovieEntries &films, const RatingCap &cap)
{
    const ContinueItems allowedWatching = cap.keep(watching);
    const MovieEntries allowedFilms = cap.keep(films);
    // The text pairs the first watched item with the first film, so both lists need an allowed
    // entry.
    if (allowedWatching.isEmpty() || allowedFilms.isEmpty())
        return std::nullopt;
    return BlurbInputs{QStringLiteral("you watched ") + continueName(allowedWatching.first()),
                       allowedFilms.first().item.title};
}

}  // namespace velmora
