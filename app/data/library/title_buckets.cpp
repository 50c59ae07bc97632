/*
 * Filters library entries by genre, studio, decade or cast name. bucketTitles() runs matchMovie()
 * or matchSeries() over the entries and sorts what passes by title; personTitles() compares cast
 * names and leaves the order alone. Films and series share the templates and differ in how their
 * year is read.
 */
#include "data/library/title_buckets.h"

#include "data/library/library_engine.h"

#include <algorithm>

namespace velmora {

namespace {

bool matchesYear(const std::optional<QString> &taken, const QString &label)
{
    return taken && !taken->isEmpty() && yearInDecade(taken, label);
}

template <typename Item>
bool matchesProperty(const Item &item, const BucketKey &key)
{
    switch (key.kind) {
    case BucketKind::genre: return item.genres.contains(key.value);
    case BucketKind::studio: return item.studios.contains(key.value);
    // matchMovie() and matchSeries() settle decades themselves before coming here, so this case
    // only ends in false.
    case BucketKind::decade: break;
    }
    return false;
}

template <typename Item, typename Match>
QList<LibraryEntry<Item>> sortedMatches(const QList<LibraryEntry<Item>> &entries, Match match)
{
    QList<LibraryEntry<Item>> kept;
    for (const LibraryEntry<Item> &entry : entries)
        if (match(entry.item))
            kept.append(entry);
    // Stable, so two entries with the same title keep the order they had in entries.
    std::stable_sort(kept.begin(), kept.end(), [](const LibraryEntry<Item> &a, const LibraryEntry<Item> &b) {
        return a.item.title < b.item.title;
    });
    return kept;
}

template <typename Item>
QList<LibraryEntry<Item>> castMatches(const QList<LibraryEntry<Item>> &entries, const QString &name)
{
    QList<LibraryEntry<Item>> kept;
    if (name.isEmpty())
        return kept;
    // any_of stops at the first hit, so a person credited twice in one title still lists it once.
    for (const LibraryEntry<Item> &entry : entries)
        if (std::any_of(entry.item.cast.begin(), entry.item.cast.end(),
                        [&name](const CastMember &member) { return member.name == name; }))
            kept.append(entry);
    return kept;
}

}  // namespace

bool matchMovie(const VodItem &film, const BucketKey &key)
{
    return key.kind == BucketKind::decade ? matchesYear(film.year, key.value) : matchesProperty(film, key);
}

bool matchSeries(const SeriesItem &series, const BucketKey &key)
{
    if (key.kind != BucketKind::decade)
        return matchesProperty(series, key);
    // Fewer than four characters cannot hold a full year. A range such as "2008-2013" is judged as
    // "2008", so it belongs to the 2000s and not to the 2010s.
    if (!series.year || series.year->size() < 4)
        return false;
    return matchesYear(series.year->left(4), key.value);
}

QList<MovieEntry> bucketTitles(const QList<MovieEntry> &entries, const BucketKey &key)
{
    return sortedMatches(entries, [&key](const VodItem &film) { return matchMovie(film, key); });
}

QList<SeriesEntry> bucketTitles(const QList<SeriesEntry> &entries, const BucketKey &key)
{
    return sortedMatches(entries, [&key](const SeriesItem &series) { return matchSeries(series, key); });
}

QList<MovieEntry> personTitles(const QList<MovieEntry> &entries, const QString &name)
{
    return castMatches(entries, name);
}

QList<SeriesEntry> personTitles(const QList<SeriesEntry> &entries, const QString &name)
{
    return castMatches(entries, name);
}

}  // namespace velmora
