/*
 * Turns typed text into a query and finds the channels, films and series that match it. Titles are
 * lower-cased once into KeyText, one long byte text per list, and a Cursor scans that text and
 * maps each match back to an item's place. SearchCorpus holds every list beside its keys, and the
 * two must be replaced together, since a place found in the keys is used as an index into the
 * items. Its collect methods run the cursors, drop what the rating cap or the adult check refuses,
 * and build self-contained hits. Smart search is separate: rankSmartMatches orders embedding
 * vectors by cosine and returns places, not hits.
 */
#include "ui/screens/search/search_hits.h"

#include "data/live/channel_taxonomy.h"
#include "platform/parallel_runs.h"
#include "platform/substring_search.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <utility>

namespace velmora {

namespace {

// Appends the lower-cased text and the line break that ends its key. The text's own line breaks become
// blanks: they would end the key early, and a query never holds one.
void appendKey(QByteArray &out, const QString &text)
{
    // Room for one byte per character plus the line break, which is exact while the text is ASCII.
    // The first other character drops what was written and redoes the whole text through toLower
    // and UTF-8, where one character may take several bytes.
    const qsizetype start = out.size();
    out.resize(start + text.size() + 1);
    char *to = out.data() + start;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            // Lower-casing maps each character alone, so a key made alone equals its part of the whole.
            out.truncate(start);
            QString lower = text.toLower();
            lower.replace(QLatin1Char('\n'), QLatin1Char(' '));
            out += lower.toUtf8();
            out += '\n';
            return;
        }
        *to++ = char(u == u'\n' ? u' ' : (u >= u'A' && u <= u'Z') ? u + 32 : u);
    }
    *to = '\n';
}

// These overloads let keyTitles treat plain records and media server entries, which wrap a record
// in item, alike.
const QString &titleOf(const VodItem &film) { return film.title; }
const QString &titleOf(const SeriesItem &series) { return series.title; }
const QString &titleOf(const MovieEntry &entry) { return entry.item.title; }
const QString &titleOf(const SeriesEntry &entry) { return entry.item.title; }

bool adultTitle(const QString &title, const std::optional<QString> &ageRating, const QStringList &genres)
{
    return isAdultContent(title, {.rating = ageRating, .genres = genres});
}

// The film is copied into the hit, so the hit still holds after the corpus takes another list.
SearchHit filmHit(const VodItem &film, IptvProviderPtr provider, bool own)
{
    return SearchHit{.kind = SearchKind::movie,
                     .title = film.title,
                     .image = film.poster,
                     .year = film.year,
                     .film = film,
                     .provider = std::move(provider),
                     .ownCatalogue = own};
}

// Only the first four characters of the year are kept, so "2019-05-01" becomes "2019"; anything
// shorter leaves the hit without a year.
SearchHit seriesHit(const SeriesItem &series, IptvProviderPtr provider, bool own)
{
    std::optional<QString> year;
    if (series.year && series.year->size() >= 4)
        year = series.year->left(4);
    return SearchHit{.kind = SearchKind::series,
                     .title = series.title,
                     .image = series.poster,
                     .year = year,
                     .series = series,
                     .provider = std::move(provider),
                     .ownCatalogue = own};
}

const QRegularExpression &blanks()
{
    static const QRegularExpression runs(QStringLiteral("\\s+"));
    return runs;
}

}  // namespace

// "  BBC  News " gives the text "bbc  news", its inner blanks kept, and the pieces "bbc" and
// "news". Keys are lower-cased too, so matching can compare bytes directly.
SearchQuery SearchQuery::from(const QString &typed)
{
    SearchQuery query;
    query.text = typed.trimmed().toLower();
    query.pieces = query.text.split(blanks(), Qt::SkipEmptyParts);
    return query;
}

// "news bbc" matches "bbc news hd" by its pieces although the whole text does not occur. A single
// piece equals the text, which was just tested, hence the early false. An empty query matches
// every text here, whereas a Cursor finds nothing for one.
bool fuzzyMatches(const QString &lowerText, const SearchQuery &query)
{
    if (lowerText.contains(query.text))
        return true;
    if (query.pieces.size() < 2)
        return false;
    return std::all_of(query.pieces.begin(), query.pieces.end(),
                       [&](const QString &piece) { return lowerText.contains(piece); });
}

// The query is used as given, neither trimmed nor lower-cased, so a capital letter in it could
// never match.
bool fuzzy(const QString &text, const QString &query)
{
    return fuzzyMatches(text.toLower(), SearchQuery{query, query.split(blanks(), Qt::SkipEmptyParts)});
}

QString hitSubtitle(const SearchHit &hit)
{
    QString kind;
    std::optional<QString> detail;
    switch (hit.kind) {
    case SearchKind::channel: kind = QStringLiteral("Channel"); detail = hit.group; break;
    case SearchKind::movie: kind = QStringLiteral("Movie"); detail = hit.year; break;
    case SearchKind::series: kind = QStringLiteral("Series"); detail = hit.year; break;
    }
    return detail ? kind + QStringLiteral(" · ") + *detail : kind;
}

QList<SearchHit> SearchHits::shown(SearchFilter filter) const
{
    switch (filter) {
    case SearchFilter::channels: return channels;
    case SearchFilter::movies: return movies;
    case SearchFilter::series: return series;
    case SearchFilter::all: break;
    }
    return channels + movies + series;
}

// Must agree with shown, but adds up sizes instead of joining the lists. As collect stops each
// kind at 201 hits, a full "all" count is 603.
qsizetype SearchHits::count(SearchFilter filter) const
{
    switch (filter) {
    case SearchFilter::channels: return channels.size();
    case SearchFilter::movies: return movies.size();
    case SearchFilter::series: return series.size();
    case SearchFilter::all: break;
    }
    return channels.size() + movies.size() + series.size();
}

// Returns the list itself, not a copy, so assigning to the result replaces that kind's hits and
// leaves the others alone.
QList<SearchHit> &SearchHits::of(SearchKind kind)
{
    switch (kind) {
    case SearchKind::movie: return movies;
    case SearchKind::series: return series;
    case SearchKind::channel: break;
    }
    return channels;
}

// The texts "Ab" and "C" become "ab\nc\n" with the starts 0, 3 and 5. The extra last start is the
// text's end, which lets key and Cursor::next read the start after any item without a special case
// for the last one.
KeyText::KeyText(const QStringList &texts)
{
    // Counts one byte per character, so texts beyond ASCII may still make the buffer grow.
    qsizetype length = 0;
    for (const QString &text : texts)
        length += text.size() + 1;
    m_text.reserve(length);
    m_starts.reserve(texts.size() + 1);
    m_starts.append(0);
    for (const QString &text : texts) {
        appendKey(m_text, text);
        m_starts.append(m_text.size());
    }
}

KeyText KeyText::joined(const std::vector<KeyText> &parts)
{
    KeyText whole;
    qsizetype bytes = 0;
    qsizetype keys = 0;
    for (const KeyText &part : parts) {
        bytes += part.m_text.size();
        keys += part.size();
    }
    whole.m_text.reserve(bytes);
    whole.m_starts.reserve(keys + 1);
    // A part's own end is not copied, as the next part's first start has the same value; the end
    // of the whole is added once after the loop. Starts 0, 3 and 0, 2 join to 0, 3, 5. The parts
    // must come in list order, or places would no longer fit the items.
    for (const KeyText &part : parts) {
        const qsizetype offset = whole.m_text.size();
        for (qsizetype i = 0; i < part.size(); ++i)
            whole.m_starts.append(offset + part.m_starts.at(i));
        whole.m_text += part.m_text;
    }
    whole.m_starts.append(whole.m_text.size());
    return whole;
}

// Finds the last start not beyond the offset. With the starts 0, 3, 5, offset 2 belongs to item 0
// and offset 3 to item 1. The offset must lie inside the text.
qsizetype KeyText::itemAt(qsizetype offset) const
{
    return qsizetype(std::upper_bound(m_starts.begin(), m_starts.end(), offset) - m_starts.begin()) - 1;
}

// The extra 1 taken off leaves out the line break that ends the key.
std::string_view KeyText::key(qsizetype item) const
{
    return text().substr(size_t(m_starts.at(item)), size_t(m_starts.at(item + 1) - m_starts.at(item) - 1));
}

// Only an estimate: it decides which piece is scanned for, never which items match. A text of
// 160,000 bytes is read in 4,096-byte stretches starting every 10,000 bytes; one under 65,536
// bytes is read whole, though a match across the edge of two stretches is not counted.
qsizetype KeyText::sampledCount(std::string_view needle) const
{
    constexpr qsizetype kStretches = 16;
    constexpr qsizetype kStretchBytes = 4096;
    const std::string_view all = text();
    const qsizetype step = std::max<qsizetype>(m_text.size() / kStretches, kStretchBytes);
    qsizetype count = 0;
    for (qsizetype start = 0; start < m_text.size(); start += step) {
        const std::string_view stretch = all.substr(size_t(start), size_t(kStretchBytes));
        for (size_t at = findSubstring(stretch, needle); at != std::string_view::npos; at = findSubstring(stretch, needle, at + 1))
            ++count;
    }
    return count;
}

KeyText::Cursor::Cursor(const KeyText &keys, const SearchQuery &query)
    : m_keys(keys)
    , m_done(query.text.isEmpty() || keys.m_text.isEmpty())
{
    if (m_done)
        return;
    if (query.pieces.size() < 2) {
        m_needle = query.text.toUtf8();
        return;
    }
    // The rarest piece finds the fewest keys to test; among equally rare ones the longest scans fastest.
    qsizetype best = -1;
    qsizetype bestCount = 0;
    // If "news" is counted 300 times and "bbc" 40 times, "news" is the needle first, then moves to
    // the others when "bbc" replaces it. Every piece thus ends up either as the needle or among
    // the others, and none is left untested.
    for (qsizetype i = 0; i < query.pieces.size(); ++i) {
        QByteArray piece = query.pieces.at(i).toUtf8();
        const qsizetype count = keys.sampledCount({piece.constData(), size_t(piece.size())});
        if (best < 0 || count < bestCount || (count == bestCount && piece.size() > m_needle.size())) {
            if (best >= 0)
                m_others.append(std::exchange(m_needle, piece));
            else
                m_needle = piece;
            best = i;
            bestCount = count;
        } else {
            m_others.append(piece);
        }
    }
}

// Neither a needle nor a piece holds a line break when the query comes from SearchQuery::from, so
// a match lies within a single key.
qsizetype KeyText::Cursor::next()
{
    const std::string_view all = m_keys.text();
    const std::string_view needle(m_needle.constData(), size_t(m_needle.size()));
    while (!m_done) {
        const size_t at = findSubstring(all, needle, size_t(m_from));
        if (at == std::string_view::npos)
            break;
        const qsizetype item = m_keys.itemAt(qsizetype(at));
        // Going on from the next key returns an item once at most, however often its key holds the
        // needle, and skips the rest of a key that fails the other pieces.
        m_from = m_keys.m_starts.at(item + 1);
        const std::string_view key = m_keys.key(item);
        if (std::all_of(m_others.begin(), m_others.end(), [&](const QByteArray &piece) {
                return findSubstring(key, {piece.constData(), size_t(piece.size())}) != std::string_view::npos;
            }))
            return item;
    }
    m_done = true;
    return -1;
}

KeyText keyTexts(const QStringList &texts, qsizetype runSize)
{
    // A run size of zero or less would otherwise divide by zero on the next line.
    runSize = std::max<qsizetype>(runSize, 1);
    // Rounded up, so 40,000 texts in runs of 16,384 make three runs, the last of 7,232. An empty
    // list makes none and is keyed directly.
    const qsizetype runs = (texts.size() + runSize - 1) / runSize;
    if (runs <= 1)
        return KeyText(texts);
    std::vector<KeyText> parts(static_cast<size_t>(runs));
    // Each run writes only its own slot of parts, which was sized beforehand, so the threads need
    // no lock and the order of the list is kept whatever run ends first.
    const auto failure = forEachRunInParallel(
        runs, parallelRunThreads(runs),
        [&](qsizetype run, int) { parts[size_t(run)] = KeyText(texts.mid(run * runSize, runSize)); },
        [](qsizetype) {});
    // A failed run would leave its part empty and shift the places of all later items, so its
    // error is thrown on the calling thread instead of joining.
    if (failure)
        std::rethrow_exception(failure->error);
    return KeyText::joined(parts);
}

KeyedChannels keyChannels(LineUp channels, qsizetype runSize)
{
    QStringList names;
    QStringList groups;
    names.reserve(channels.size());
    groups.reserve(channels.size());
    // The names live only while their keys are made; the groups are the line-up's own shared texts.
    for (qsizetype i = 0; i < channels.size(); ++i) {
        names.append(channels.name(i));
        groups.append(channels.group(i));
    }
    // The line-up is moved only after its names and groups were read. Both key texts have one key
    // per channel, so a place means the same channel in either.
    KeyedChannels keyed{.items = std::move(channels)};
    keyed.names = keyTexts(names, runSize);
    keyed.groups = keyTexts(groups, runSize);
    return keyed;
}

template <typename T>
KeyedList<T> keyTitles(QList<T> items, qsizetype runSize)
{
    QStringList titles;
    titles.reserve(items.size());
    // as_const keeps the loop from detaching the shared list. A detached copy would cost memory
    // and would no longer share data with the caller's list, so another() would take the same list
    // for a new one next time.
    for (const T &item : std::as_const(items))
        titles.append(titleOf(item));
    return {.items = std::move(items), .keys = keyTexts(titles, runSize)};
}

// The template's body is visible only here, so each type it serves has to be instantiated by name.
template KeyedList<VodItem> keyTitles(QList<VodItem>, qsizetype);
template KeyedList<SeriesItem> keyTitles(QList<SeriesItem>, qsizetype);
template KeyedList<MovieEntry> keyTitles(QList<MovieEntry>, qsizetype);
template KeyedList<SeriesEntry> keyTitles(QList<SeriesEntry>, qsizetype);

namespace {

// Another list than the one held: an empty list is always taken, since empty lists may share no data.
template <typename T>
bool another(const QList<T> &held, const QList<T> &next)
{
    // Compares the shared storage, not the contents, which is quick; an equal list built
    // separately is therefore keyed again.
    return !held.isSharedWith(next) || next.isEmpty();
}

bool another(const LineUp &held, const LineUp &next)
{
    return !held.isSharedWith(next) || next.isEmpty();
}

}  // namespace

void SearchCorpus::setChannels(const LineUp &channels)
{
    if (another(m_channels.items, channels))
        setKeyed(keyChannels(channels));
}

void SearchCorpus::setOwnCatalogue(const IptvProviderPtr &source, const QList<VodItem> &films,
                                   const QList<SeriesItem> &series)
{
    // Set even when neither list changed, because hits take their provider from m_source at the
    // time of collecting.
    m_source = source;
    if (another(m_ownFilms.items, films))
        setKeyed(keyTitles(films));
    if (another(m_ownSeries.items, series))
        setKeyed(keyTitles(series));
}

void SearchCorpus::setLibrary(const MovieEntries &films, const SeriesEntries &series)
{
    if (another(m_films.items, films))
        setKeyed(keyTitles(films));
    if (another(m_series.items, series))
        setKeyed(keyTitles(series));
}

// Items and keys are swapped in as one value, so a place found in the keys always fits the items
// beside them.
KeyedChannels SearchCorpus::setKeyed(KeyedChannels channels) { return std::exchange(m_channels, std::move(channels)); }
KeyedList<VodItem> SearchCorpus::setKeyed(KeyedList<VodItem> ownFilms) { return std::exchange(m_ownFilms, std::move(ownFilms)); }
KeyedList<SeriesItem> SearchCorpus::setKeyed(KeyedList<SeriesItem> ownSeries) { return std::exchange(m_ownSeries, std::move(ownSeries)); }
KeyedList<MovieEntry> SearchCorpus::setKeyed(KeyedList<MovieEntry> films) { return std::exchange(m_films, std::move(films)); }
KeyedList<SeriesEntry> SearchCorpus::setKeyed(KeyedList<SeriesEntry> series) { return std::exchange(m_series, std::move(series)); }

SearchHits SearchCorpus::collect(const SearchQuery &query, const RatingCap &cap) const
{
    SearchHits hits;
    if (query.isEmpty())
        return hits;
    collectChannels(query, hits.channels);
    collectFilms(query, cap, hits.movies);
    collectSeries(query, cap, hits.series);
    return hits;
}

// Runs the same per-kind collector as the full collect, so its result can stand in for that kind's
// list there.
QList<SearchHit> SearchCorpus::collect(const SearchQuery &query, const RatingCap &cap, SearchKind kind) const
{
    QList<SearchHit> hits;
    if (query.isEmpty())
        return hits;
    switch (kind) {
    case SearchKind::channel: collectChannels(query, hits); break;
    case SearchKind::movie: collectFilms(query, cap, hits); break;
    case SearchKind::series: collectSeries(query, cap, hits); break;
    }
    return hits;
}

void SearchCorpus::collectChannels(const SearchQuery &query, QList<SearchHit> &hits) const
{
    // The names' and the groups' matches, merged in line-up order.
    KeyText::Cursor names(m_channels.names, query);
    KeyText::Cursor groups(m_channels.groups, query);
    qsizetype name = names.next();
    qsizetype group = groups.next();
    while (name >= 0 || group >= 0) {
        // The smaller of the two places comes next, and both cursors advance when they agree, so a
        // channel matching by name and group is listed once. Names at 2 and 5 with groups at 2 and
        // 3 give 2, 3, 5. A query of several pieces must match wholly in the name or wholly in the
        // group.
        const qsizetype i = name < 0 ? group : group < 0 ? name : std::min(name, group);
        if (name == i)
            name = names.next();
        if (group == i)
            group = groups.next();
        const Channel channel = m_channels.items.at(i);
        if (isAdultContent(channel.name, {.group = channel.group}))
            continue;
        hits.append(channelHit(channel));
        // Tested after adding, so a list of 201 hits tells that there were more than 200, while
        // exactly 200 means the matches ran out. Channels dropped above do not count.
        if (hits.size() > kSearchKindCap)
            return;
    }
}

namespace {

// The source's own titles first, the media servers' after: the own ones stop once the kind holds more than
// the cap, the servers' ones are not looked at once it does.
template <typename Item, typename Own, typename Library, typename Hit>
void collectTitles(const SearchQuery &query, const RatingCap &cap, const Own &own, const Library &library,
                   const IptvProviderPtr &source, Hit makeHit, QList<SearchHit> &hits)
{
    // Both loops fill the same list, so the cap covers them together: after 150 own titles, at
    // most 51 from the media servers follow. Own titles carry the searched source as provider, the
    // others the provider of their entry.
    KeyText::Cursor ownMatches(own.keys, query);
    for (qsizetype i = ownMatches.next(); i >= 0; i = ownMatches.next()) {
        const Item &item = own.items.at(i);
        if (!cap.allows(item) || adultTitle(item.title, item.ageRating, item.genres))
            continue;
        hits.append(makeHit(item, source, true));
        if (hits.size() > kSearchKindCap)
            return;
    }
    KeyText::Cursor libraryMatches(library.keys, query);
    for (qsizetype i = libraryMatches.next(); i >= 0 && hits.size() <= kSearchKindCap; i = libraryMatches.next()) {
        const auto &entry = library.items.at(i);
        if (!cap.allows(entry) || adultTitle(entry.item.title, entry.item.ageRating, entry.item.genres))
            continue;
        hits.append(makeHit(entry.item, entry.provider, false));
    }
}

}  // namespace

void SearchCorpus::collectFilms(const SearchQuery &query, const RatingCap &cap, QList<SearchHit> &hits) const
{
    // The record type is spelled out because no argument lets the compiler deduce Item.
    collectTitles<VodItem>(query, cap, m_ownFilms, m_films, m_source, filmHit, hits);
}

void SearchCorpus::collectSeries(const SearchQuery &query, const RatingCap &cap, QList<SearchHit> &hits) const
{
    collectTitles<SeriesItem>(query, cap, m_ownSeries, m_series, m_source, seriesHit, hits);
}

SearchHit channelHit(const Channel &channel)
{
    return SearchHit{.kind = SearchKind::channel,
                     .title = channel.name,
                     .image = channel.logo,
                     .group = channel.group,
                     .channel = channel};
}

QString smartText(const Channel &channel)
{
    return smartText(channel.name, channel.group.value_or(QString()));
}

// Without a group the name stands alone, with no empty parentheses.
QString smartText(const QString &name, const QString &group)
{
    if (!group.isEmpty())
        return name + QStringLiteral(" (") + group + QLatin1Char(')');
    return name;
}

QList<qsizetype> rankSmartMatches(const QList<std::optional<Embedding>> &vectors, const Embedding &query)
{
    // Each score keeps its place in vectors, so skipping channels without an embedding does not
    // shift the places returned.
    QList<std::pair<double, qsizetype>> scored;
    for (qsizetype i = 0; i < vectors.size(); ++i) {
        if (vectors.at(i))
            scored.append({AiRepo::cosine(query, *vectors.at(i)), i});
    }
    // Stable, so equal scores stay in the order of the list.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<qsizetype> best;
    // Cutting to the limit before testing the score loses nothing, since the best come first.
    // Scores of 0.2, none, 0.9 and 0.5 return the places 2 and 3.
    for (qsizetype i = 0; i < scored.size() && i < kSmartHitLimit; ++i) {
        if (scored.at(i).first > kSmartMinimumScore)
            best.append(scored.at(i).second);
    }
    return best;
}

}  // namespace velmora
