#include "data/library/library_engine.h"

#include <QHash>
#include <QSet>
#include <QStringMatcher>

#include <algorithm>
#include <numeric>
#include <vector>

namespace velmora {

namespace {

std::optional<int> wholeNumberOf(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Counts in first-seen order, then the largest first; a stable sort keeps first-seen among equals.
QStringList largest(const QList<QString> &names, int limit, int minimum)
{
    QHash<QString, int> counts;
    QStringList order;
    for (const QString &name : names) {
        auto it = counts.find(name);
        if (it == counts.end()) {
            counts.insert(name, 1);
            order.append(name);
        } else {
            ++*it;
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&counts](const QString &a, const QString &b) { return counts.value(a) > counts.value(b); });
    QStringList top;
    for (const QString &name : order) {
        if (top.size() == limit)
            break;
        if (counts.value(name) >= minimum)
            top.append(name);
    }
    return top;
}

template <typename Item, typename Keep>
QList<LibraryEntry<Item>> firstWhere(const QList<LibraryEntry<Item>> &entries, Keep keep)
{
    QList<LibraryEntry<Item>> kept;
    for (const LibraryEntry<Item> &entry : entries) {
        if (kept.size() == kRailLimit)
            break;
        if (keep(entry.item))
            kept.append(entry);
    }
    return kept;
}

std::optional<int> decadeStart(const QString &label)
{
    return label.size() < 4 ? std::nullopt : wholeNumberOf(QStringView(label).left(4));
}

}  // namespace

std::optional<int> LibraryItemTraits<VodItem>::decadeYear(const VodItem &film)
{
    return film.year ? wholeNumberOf(*film.year) : std::nullopt;
}

std::optional<int> LibraryItemTraits<SeriesItem>::decadeYear(const SeriesItem &series)
{
    if (!series.year || series.year->size() < 4)
        return std::nullopt;
    return wholeNumberOf(QStringView(*series.year).left(4));
}

std::optional<QString> LibraryItemTraits<VodItem>::optionYear(const VodItem &film)
{
    return film.year && !film.year->isEmpty() ? film.year : std::nullopt;
}

std::optional<QString> LibraryItemTraits<SeriesItem>::optionYear(const SeriesItem &series)
{
    if (!series.year || series.year->size() < 4)
        return std::nullopt;
    const QString first = series.year->left(4);
    const bool digits = std::all_of(first.begin(), first.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digits ? std::optional<QString>(first) : std::nullopt;
}

double frac(std::optional<qint64> positionMs, std::optional<qint64> durationMs)
{
    if (!positionMs || !durationMs || *durationMs <= 0)
        return 0.0;
    return std::clamp(double(*positionMs) / double(*durationMs), 0.0, 1.0);
}

int wholeNumber(const std::optional<QString> &text)
{
    return text ? wholeNumberOf(*text).value_or(0) : 0;
}

std::optional<double> decimalNumber(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString decadeLabel(int year)
{
    return QString::number(year / 10 * 10) + QLatin1Char('s');
}

bool yearInDecade(const std::optional<QString> &year, const QString &label)
{
    const std::optional<int> y = year ? wholeNumberOf(*year) : std::nullopt;
    const std::optional<int> d = decadeStart(label);
    return y && d && *d <= *y && *y < *d + 10;
}

int libraryGridColumns(int windowWidth)
{
    return std::clamp(windowWidth / 160, 2, 8);
}

template <typename Item>
QList<IptvProviderPtr> sourcesOf(const QList<LibraryEntry<Item>> &entries)
{
    QList<IptvProviderPtr> sources;
    QSet<QString> seen;
    for (const LibraryEntry<Item> &entry : entries)
        if (entry.provider && !seen.contains(entry.provider->id)) {
            seen.insert(entry.provider->id);
            sources.append(entry.provider);
        }
    return sources;
}

template <typename Item>
QList<LibraryEntry<Item>> ofSource(const QList<LibraryEntry<Item>> &entries, const std::optional<QString> &sourceId)
{
    if (!sourceId)
        return entries;
    QList<LibraryEntry<Item>> kept;
    for (const LibraryEntry<Item> &entry : entries)
        if (entry.item.providerId == *sourceId)
            kept.append(entry);
    return kept;
}

template <typename Item>
QStringList genreOptions(const QList<LibraryEntry<Item>> &entries)
{
    QSet<QString> genres;
    for (const LibraryEntry<Item> &entry : entries)
        for (const QString &genre : entry.item.genres)
            genres.insert(genre);
    QStringList sorted(genres.begin(), genres.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

template <typename Item>
QStringList yearOptions(const QList<LibraryEntry<Item>> &entries)
{
    QSet<QString> years;
    for (const LibraryEntry<Item> &entry : entries)
        if (const std::optional<QString> year = LibraryItemTraits<Item>::optionYear(entry.item))
            years.insert(*year);
    QStringList sorted(years.begin(), years.end());
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    return sorted;
}

template <typename Item>
bool isFavoriteEntry(const LibraryEntry<Item> &entry, const catalogue::FavoriteOverrides &overrides)
{
    return catalogue::isFavorite(overrides, entry.item.id, entry.item.isFavorite);
}

template <typename Item>
PreparedLibrary<Item>::PreparedLibrary(QList<LibraryEntry<Item>> entries)
    : m_entries(std::move(entries))
{
    m_lowered.reserve(m_entries.size());
    for (const LibraryEntry<Item> &entry : m_entries)
        m_lowered.append(entry.item.title.toLower());
}

template <typename Item>
const std::vector<qsizetype> &PreparedLibrary<Item>::order(LibrarySort sort) const
{
    std::optional<std::vector<qsizetype>> &slot = m_orders[size_t(sort)];
    if (slot)
        return *slot;
    std::vector<qsizetype> indexes(size_t(m_entries.size()));
    std::iota(indexes.begin(), indexes.end(), qsizetype(0));
    const auto byTitle = [this](qsizetype a, qsizetype b) { return m_lowered[a] < m_lowered[b]; };
    if (sort == LibrarySort::name) {
        std::sort(indexes.begin(), indexes.end(), byTitle);
    } else {
        std::vector<double> keys(indexes.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            const Item &item = m_entries[i].item;
            keys[size_t(i)] = sort == LibrarySort::year        ? double(wholeNumber(item.year))
                              : sort == LibrarySort::dateAdded ? double(item.addedAtMs.value_or(0))
                                                               : decimalNumber(item.rating).value_or(0.0);
        }
        std::sort(indexes.begin(), indexes.end(), [&](qsizetype a, qsizetype b) {
            return keys[size_t(a)] != keys[size_t(b)] ? keys[size_t(a)] > keys[size_t(b)] : byTitle(a, b);
        });
    }
    slot = std::move(indexes);
    return *slot;
}

template <typename Item>
std::vector<qsizetype> filterIndexes(const PreparedLibrary<Item> &library, const LibraryFilter &filter,
                                     const catalogue::FavoriteOverrides &overrides)
{
    const QString needle = filter.search.toLower().trimmed();
    const QStringMatcher matcher(needle);
    const QList<LibraryEntry<Item>> &entries = library.entries();
    const std::vector<qsizetype> &order = library.order(filter.sort);
    std::vector<qsizetype> passing;
    passing.reserve(order.size());
    for (const qsizetype i : order) {
        const Item &item = entries[i].item;
        if (filter.genre && !item.genres.contains(*filter.genre))
            continue;
        if (filter.year && LibraryItemTraits<Item>::optionYear(item) != filter.year)
            continue;
        if (filter.unwatchedOnly && !LibraryItemTraits<Item>::isUnwatched(item))
            continue;
        if (filter.favoritesOnly && !isFavoriteEntry(entries[i], overrides))
            continue;
        if (!needle.isEmpty() && matcher.indexIn(library.loweredTitle(i)) < 0)
            continue;
        passing.push_back(i);
    }
    return passing;
}

template <typename Item>
QList<LibraryEntry<Item>> filterAndSort(const PreparedLibrary<Item> &library, const LibraryFilter &filter,
                                        const catalogue::FavoriteOverrides &overrides)
{
    const std::vector<qsizetype> indexes = filterIndexes(library, filter, overrides);
    QList<LibraryEntry<Item>> passing;
    passing.reserve(qsizetype(indexes.size()));
    for (const qsizetype i : indexes)
        passing.append(library.entries()[i]);
    return passing;
}

template <typename Item>
QList<LibraryEntry<Item>> filterAndSort(const QList<LibraryEntry<Item>> &entries, const LibraryFilter &filter,
                                        const catalogue::FavoriteOverrides &overrides)
{
    return filterAndSort(PreparedLibrary<Item>(entries), filter, overrides);
}

template <typename Item>
QStringList topGenres(const QList<LibraryEntry<Item>> &entries)
{
    QList<QString> all;
    for (const LibraryEntry<Item> &entry : entries)
        all.append(entry.item.genres);
    return largest(all, kTopGenres, 1);
}

template <typename Item>
QStringList topDecades(const QList<LibraryEntry<Item>> &entries)
{
    QList<QString> all;
    for (const LibraryEntry<Item> &entry : entries)
        if (const std::optional<int> year = LibraryItemTraits<Item>::decadeYear(entry.item))
            all.append(decadeLabel(*year));
    return largest(all, kTopDecades, 1);
}

template <typename Item>
QStringList topStudios(const QList<LibraryEntry<Item>> &entries)
{
    QList<QString> all;
    for (const LibraryEntry<Item> &entry : entries)
        for (const QString &studio : entry.item.studios)
            if (!studio.isEmpty())
                all.append(studio);
    return largest(all, kTopStudios, kStudioMinimum);
}

template <typename Item>
QList<LibraryEntry<Item>> inGenre(const QList<LibraryEntry<Item>> &entries, const QString &genre)
{
    return firstWhere(entries, [&genre](const Item &item) { return item.genres.contains(genre); });
}

template <typename Item>
QList<LibraryEntry<Item>> inDecade(const QList<LibraryEntry<Item>> &entries, const QString &label)
{
    const std::optional<int> start = decadeStart(label);
    return firstWhere(entries, [start](const Item &item) {
        const std::optional<int> year = LibraryItemTraits<Item>::decadeYear(item);
        return start && year && *start <= *year && *year < *start + 10;
    });
}

template <typename Item>
QList<LibraryEntry<Item>> inStudio(const QList<LibraryEntry<Item>> &entries, const QString &studio)
{
    return firstWhere(entries, [&studio](const Item &item) { return item.studios.contains(studio); });
}

template <typename Item>
QList<LibraryEntry<Item>> firstFavorites(const QList<LibraryEntry<Item>> &entries,
                                         const catalogue::FavoriteOverrides &overrides)
{
    QList<LibraryEntry<Item>> kept;
    for (const LibraryEntry<Item> &entry : entries) {
        if (kept.size() == kRailLimit)
            break;
        if (isFavoriteEntry(entry, overrides))
            kept.append(entry);
    }
    return kept;
}

template <typename Item>
QList<LibraryBucketRail<Item>> bucketRails(const QList<LibraryEntry<Item>> &entries, const LibraryFilter &filter)
{
    QList<LibraryBucketRail<Item>> rails;
    if (!filter.genre)
        for (const QString &genre : topGenres(entries))
            rails.append({BucketKind::genre, genre, inGenre(entries, genre)});
    if (!filter.year)
        for (const QString &decade : topDecades(entries))
            rails.append({BucketKind::decade, decade, inDecade(entries, decade)});
    for (const QString &studio : topStudios(entries))
        rails.append({BucketKind::studio, studio, inStudio(entries, studio)});
    return rails;
}

#define VELMORA_LIBRARY_ENGINE_DEFINE(Item)                                                                     \
    template class PreparedLibrary<Item>;                                                                      \
    template std::vector<qsizetype> filterIndexes(const PreparedLibrary<Item> &, const LibraryFilter &,        \
                                                  const catalogue::FavoriteOverrides &);                       \
    template QList<LibraryEntry<Item>> filterAndSort(const PreparedLibrary<Item> &, const LibraryFilter &,     \
                                                     const catalogue::FavoriteOverrides &);                    \
    template QList<IptvProviderPtr> sourcesOf(const QList<LibraryEntry<Item>> &);                              \
    template QList<LibraryEntry<Item>> ofSource(const QList<LibraryEntry<Item>> &, const std::optional<QString> &); \
    template QStringList genreOptions(const QList<LibraryEntry<Item>> &);                                      \
    template QStringList yearOptions(const QList<LibraryEntry<Item>> &);                                       \
    template bool isFavoriteEntry(const LibraryEntry<Item> &, const catalogue::FavoriteOverrides &);           \
    template QList<LibraryEntry<Item>> filterAndSort(const QList<LibraryEntry<Item>> &, const LibraryFilter &, \
                                                     const catalogue::FavoriteOverrides &);                    \
    template QStringList topGenres(const QList<LibraryEntry<Item>> &);                                         \
    template QStringList topDecades(const QList<LibraryEntry<Item>> &);                                        \
    template QStringList topStudios(const QList<LibraryEntry<Item>> &);                                        \
    template QList<LibraryEntry<Item>> inGenre(const QList<LibraryEntry<Item>> &, const QString &);            \
    template QList<LibraryEntry<Item>> inDecade(const QList<LibraryEntry<Item>> &, const QString &);           \
    template QList<LibraryEntry<Item>> inStudio(const QList<LibraryEntry<Item>> &, const QString &);           \
    template QList<LibraryEntry<Item>> firstFavorites(const QList<LibraryEntry<Item>> &,                      \
                                                      const catalogue::FavoriteOverrides &);                   \
    template QList<LibraryBucketRail<Item>> bucketRails(const QList<LibraryEntry<Item>> &, const LibraryFilter &);

VELMORA_LIBRARY_ENGINE_DEFINE(VodItem)
VELMORA_LIBRARY_ENGINE_DEFINE(SeriesItem)

}  // namespace velmora
