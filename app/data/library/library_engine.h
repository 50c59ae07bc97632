#pragma once

// The filter and sort engine of the library pages (films, series, buckets): plain functions over a
// library's entries, parameterised by the kind of item through LibraryItemTraits. Everything a page shows
// is computed here, so it is tested and benchmarked without a window.

#include "data/catalogue/catalogue_keys.h"
#include "data/catalogue/catalogue_records.h"
#include "data/library/catalogue_favorites.h"
#include "data/library/library_sort.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace velmora {

// What differs between films and series: how a year text counts for a decade and as a year option, and
// whether a title has something left to watch.
template <typename Item>
struct LibraryItemTraits;

template <>
struct LibraryItemTraits<VodItem>
{
    // The whole year text as a number.
    [[nodiscard]] static std::optional<int> decadeYear(const VodItem &film);
    // The year text as it stands (none when empty).
    [[nodiscard]] static std::optional<QString> optionYear(const VodItem &film);
    [[nodiscard]] static bool isUnwatched(const VodItem &) { return true; }
};

template <>
struct LibraryItemTraits<SeriesItem>
{
    // The first four characters of the year text ("2019–2021" counts for 2019).
    [[nodiscard]] static std::optional<int> decadeYear(const SeriesItem &series);
    // The first four characters when they are all digits ("2010-2015" gives "2010"), else none.
    [[nodiscard]] static std::optional<QString> optionYear(const SeriesItem &series);
    // At least one unplayed episode; a series without a count has none.
    [[nodiscard]] static bool isUnwatched(const SeriesItem &series) { return series.unplayedCount.value_or(0) >= 1; }
};

struct LibraryFilter
{
    QString search = {};                // as typed
    std::optional<QString> genre = {};  // exact
    std::optional<QString> year = {};   // exact, as the year options give it
    bool unwatchedOnly = false;
    bool favoritesOnly = false;
    LibrarySort sort = LibrarySort::name;

    friend bool operator==(const LibraryFilter &, const LibraryFilter &) = default;
};

inline constexpr int kTopGenres = 4;
inline constexpr int kTopDecades = 3;
inline constexpr int kTopStudios = 3;
inline constexpr int kStudioMinimum = 3;
inline constexpr int kRailLimit = 20;

// The watched fraction 0..1; 0 when either is absent or the duration is not positive.
[[nodiscard]] double frac(std::optional<qint64> positionMs, std::optional<qint64> durationMs);
// The whole text as a whole number, 0 when absent or not a number.
[[nodiscard]] int wholeNumber(const std::optional<QString> &text);
// The text as a decimal number, none when absent or not a number.
[[nodiscard]] std::optional<double> decimalNumber(const std::optional<QString> &text);
// "1990s" for 1994.
[[nodiscard]] QString decadeLabel(int year);
// Whether the whole year text lies in the decade of label (its first four characters read as d: d <= y < d+10).
[[nodiscard]] bool yearInDecade(const std::optional<QString> &year, const QString &label);

// The distinct sources in the order of their first entry.
template <typename Item>
[[nodiscard]] QList<IptvProviderPtr> sourcesOf(const QList<LibraryEntry<Item>> &entries);
// Only the entries of that source; all of them without one.
template <typename Item>
[[nodiscard]] QList<LibraryEntry<Item>> ofSource(const QList<LibraryEntry<Item>> &entries,
                                                 const std::optional<QString> &sourceId);

// Every genre once, ascending by code unit; every year option once, descending.
template <typename Item>
[[nodiscard]] QStringList genreOptions(const QList<LibraryEntry<Item>> &entries);
template <typename Item>
[[nodiscard]] QStringList yearOptions(const QList<LibraryEntry<Item>> &entries);

template <typename Item>
[[nodiscard]] bool isFavoriteEntry(const LibraryEntry<Item> &entry, const catalogue::FavoriteOverrides &overrides);

// A library made ready for filtering as one types: its lower-cased titles, and each order worked out once
// (on its first use), so a key press only walks the entries. Used on the UI thread only.
template <typename Item>
class PreparedLibrary
{
public:
    PreparedLibrary() = default;
    explicit PreparedLibrary(QList<LibraryEntry<Item>> entries);

    [[nodiscard]] const QList<LibraryEntry<Item>> &entries() const { return m_entries; }
    [[nodiscard]] const QString &loweredTitle(qsizetype index) const { return m_lowered[index]; }
    // The entries' indexes in that order.
    [[nodiscard]] const std::vector<qsizetype> &order(LibrarySort sort) const;

private:
    QList<LibraryEntry<Item>> m_entries;
    QStringList m_lowered;
    mutable std::array<std::optional<std::vector<qsizetype>>, 4> m_orders;
};

// The places in library.entries() of the entries that pass the filter, in its order: what a page keeps per
// key press, as copying thousands of records costs more than the filtering.
template <typename Item>
[[nodiscard]] std::vector<qsizetype> filterIndexes(const PreparedLibrary<Item> &library, const LibraryFilter &filter,
                                                   const catalogue::FavoriteOverrides &overrides);
// The entries that pass the filter, in its order.
template <typename Item>
[[nodiscard]] QList<LibraryEntry<Item>> filterAndSort(const PreparedLibrary<Item> &library, const LibraryFilter &filter,
                                                      const catalogue::FavoriteOverrides &overrides);
template <typename Item>
[[nodiscard]] QList<LibraryEntry<Item>> filterAndSort(const QList<LibraryEntry<Item>> &entries,
                                                      const LibraryFilter &filter,
                                                      const catalogue::FavoriteOverrides &overrides);

// The largest genres (4), decades (3) and studios (3, each with at least 3 titles), largest first.
template <typename Item>
[[nodiscard]] QStringList topGenres(const QList<LibraryEntry<Item>> &entries);
template <typename Item>
[[nodiscard]] QStringList topDecades(const QList<LibraryEntry<Item>> &entries);
template <typename Item>
[[nodiscard]] QStringList topStudios(const QList<LibraryEntry<Item>> &entries);

// The first kRailLimit entries, in their order, of a genre, a decade or a studio.
template <typename Item>
[[nodiscard]] QList<LibraryEntry<Item>> inGenre(const QList<LibraryEntry<Item>> &entries, const QString &genre);
template <typename Item>
[[nodiscard]] QList<LibraryEntry<Item>> inDecade(const QList<LibraryEntry<Item>> &entries, const QString &label);
template <typename Item>
[[nodiscard]] QList<LibraryEntry<Item>> inStudio(const QList<LibraryEntry<Item>> &entries, const QString &studio);

// The first kRailLimit favourites, in their order.
template <typename Item>
[[nodiscard]] QList<LibraryEntry<Item>> firstFavorites(const QList<LibraryEntry<Item>> &entries,
                                                       const catalogue::FavoriteOverrides &overrides);

// One genre, decade or studio rail of a library page, its header opening that bucket.
template <typename Item>
struct LibraryBucketRail
{
    BucketKind kind = BucketKind::genre;
    QString title;
    QList<LibraryEntry<Item>> entries;
};

// The rails of the top genres (none while a genre is chosen), decades (none while a year is chosen) and
// studios, in that order.
template <typename Item>
[[nodiscard]] QList<LibraryBucketRail<Item>> bucketRails(const QList<LibraryEntry<Item>> &entries,
                                                         const LibraryFilter &filter);

// Grid columns for a window width: width / 160, 2 to 8.
[[nodiscard]] int libraryGridColumns(int windowWidth);

#define VELMORA_LIBRARY_ENGINE_EXTERN(Item)                                                                    \
    extern template class PreparedLibrary<Item>;                                                               \
    extern template std::vector<qsizetype> filterIndexes(const PreparedLibrary<Item> &, const LibraryFilter &,  \
                                                         const catalogue::FavoriteOverrides &);                  \
    extern template QList<LibraryEntry<Item>> filterAndSort(const PreparedLibrary<Item> &, const LibraryFilter &, \
                                                            const catalogue::FavoriteOverrides &);               \
    extern template QList<IptvProviderPtr> sourcesOf(const QList<LibraryEntry<Item>> &);                        \
    extern template QList<LibraryEntry<Item>> ofSource(const QList<LibraryEntry<Item>> &,                        \
                                                       const std::optional<QString> &);                          \
    extern template QStringList genreOptions(const QList<LibraryEntry<Item>> &);                                \
    extern template QStringList yearOptions(const QList<LibraryEntry<Item>> &);                                 \
    extern template bool isFavoriteEntry(const LibraryEntry<Item> &, const catalogue::FavoriteOverrides &);     \
    extern template QList<LibraryEntry<Item>> filterAndSort(const QList<LibraryEntry<Item>> &,                  \
                                                            const LibraryFilter &,                               \
                                                            const catalogue::FavoriteOverrides &);               \
    extern template QStringList topGenres(const QList<LibraryEntry<Item>> &);                                   \
    extern template QStringList topDecades(const QList<LibraryEntry<Item>> &);                                  \
    extern template QStringList topStudios(const QList<LibraryEntry<Item>> &);                                  \
    extern template QList<LibraryEntry<Item>> inGenre(const QList<LibraryEntry<Item>> &, const QString &);      \
    extern template QList<LibraryEntry<Item>> inDecade(const QList<LibraryEntry<Item>> &, const QString &);     \
    extern template QList<LibraryEntry<Item>> inStudio(const QList<LibraryEntry<Item>> &, const QString &);     \
    extern template QList<LibraryEntry<Item>> firstFavorites(const QList<LibraryEntry<Item>> &,                 \
                                                             const catalogue::FavoriteOverrides &);              \
    extern template QList<LibraryBucketRail<Item>> bucketRails(const QList<LibraryEntry<Item>> &,              \
                                                               const LibraryFilter &);

VELMORA_LIBRARY_ENGINE_EXTERN(VodItem)
VELMORA_LIBRARY_ENGINE_EXTERN(SeriesItem)
#undef VELMORA_LIBRARY_ENGINE_EXTERN

}  // namespace velmora
