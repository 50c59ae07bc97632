#pragma once

// The titles of one bucket (a genre, a studio or a decade) and of one person, as the bucket and person
// pages list them: plain functions over the library's entries, so they are tested without a window.

#include "data/catalogue/catalogue_keys.h"
#include "data/catalogue/catalogue_records.h"

#include <QList>
#include <QString>

namespace velmora {

// Whether the title belongs to the bucket. Under a decade a film's whole year text must be a number in
// it, while a series counts by the first four characters of its year text ("1995-2001" is in the 1990s).
[[nodiscard]] bool matchMovie(const VodItem &film, const BucketKey &key);
[[nodiscard]] bool matchSeries(const SeriesItem &series, const BucketKey &key);

// The bucket's entries by title, case-sensitive ("Zorro" before "alpha").
[[nodiscard]] QList<MovieEntry> bucketTitles(const QList<MovieEntry> &entries, const BucketKey &key);
[[nodiscard]] QList<SeriesEntry> bucketTitles(const QList<SeriesEntry> &entries, const BucketKey &key);

// The entries whose cast lists exactly that name (case-sensitive, untrimmed), in their order. An empty
// name finds nothing: it is no person, and unnamed cast entries must not list the whole library.
[[nodiscard]] QList<MovieEntry> personTitles(const QList<MovieEntry> &entries, const QString &name);
[[nodiscard]] QList<SeriesEntry> personTitles(const QList<SeriesEntry> &entries, const QString &name);

}  // namespace velmora
